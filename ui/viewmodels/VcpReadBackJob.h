#pragma once
// Reads codes back a while after a write, on the DDC/CI plug-in's own thread: posted behind the
// write, it waits there so that the monitor has the delay after the write itself (not after
// the page's request), and the dialog's thread never waits. The values come back as events.
#include <VMKJobBase.h>

#include <windows.h>

#include <list>

namespace VMK {

class IDdc;

class VcpReadBackJob : public VMKJobBase {
public:
    VcpReadBackJob(IDdc* ddc, int display, DWORD delayMs, std::list<int> codes);

    WorkResult run(WorkOperation* operation) override;

private:
    IDdc* m_ddc;            // the plug-in whose thread runs the job, not owned
    int m_display;          // as the plug-in takes it: 0 for the current display
    DWORD m_delayMs;        // waited before the first read
    std::list<int> m_codes; // read in this order
};

} // namespace VMK
