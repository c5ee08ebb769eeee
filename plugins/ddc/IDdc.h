#pragma once
// The DDC/CI plug-in's VCP value interface (plug-in 2). A caller never waits for a monitor
// unless it asks to: a write updates the value cache at once, publishes the new value as a
// "vcp<code>" data event and queues the transaction on the DDC thread; a read answers at once
// with the cached value and queues the real read, whose result reaches the cache and, when it
// differs, every listener a moment later. Display 0 stands for the displays plug-in's current
// display; a list of displays may hold 0, which the operation replaces in the caller's list.
// Every operation answers false (or does nothing) while the plug-in is not running (state 1),
// or for a display whose channel does not speak DDC/CI. Any thread. Never deleted through
// this interface.
#include <IVMKJob.h>
#include <WorkOperation.h>

#include <list>
#include <memory>
#include <string>

namespace VMK {

class IDdc {
public:
    // Finds the displays' channels anew on the DDC thread after `delayMs`; the plug-in answers
    // nothing until it is done. A request made while another waits for its start joins it.
    virtual bool enumerate(std::shared_ptr<WorkOperation>* token, int delayMs) = 0;
    // Writes each code's reset value (restore factory defaults for an empty list); true only
    // when every code has one.
    virtual bool reset(int display, std::list<int>& codes) = 0;
    // Reads the codes again; each read that the monitor answers is published as "ddc_sync"
    // once it reached the cache, in the order of the codes.
    virtual bool refresh(int display, std::list<int>& codes, int mode) = 0;
    virtual bool refresh(int display, std::list<int>& codes) = 0;
    // Writes and waits for the monitor; the answer is whether the monitor took the value.
    virtual bool setVcpSync(int display, int code, int value) = 0;
    virtual bool setVcp(int display, int code, int value, std::shared_ptr<WorkOperation>* token) = 0;
    // Reads and waits; false when the monitor did not answer.
    virtual bool getVcpSync(int display, int code, int& type, int& maximum, int& current) = 0;
    // Queues a read (post mode `mode`) and answers the cached value at once (zeros when none).
    virtual bool getVcp(int display, int code, int& type, int& maximum, int& current,
                        std::shared_ptr<WorkOperation>* token, int mode) = 0;
    virtual bool getVcp(int display, int code, int& type, int& maximum, int& current,
                        std::shared_ptr<WorkOperation>* token) = 0;
    // The values the capabilities list for the code.
    virtual bool getVcpValues(int display, int code, std::list<int>& values) = 0;
    virtual bool hasVcpValue(int display, int code, int value) = 0;
    // The value read from the monitor before; else, for a code the capabilities list, a read
    // (at once on the DDC thread, later as an event elsewhere); else false without any I/O.
    virtual bool queryVcp(int display, int code, int& type, int& maximum, int& current) = 0;
    // Runs a job on the DDC thread; nothing while the plug-in is not running.
    virtual void post(int display, std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token,
                      int mode) = 0;
    virtual void post(int display, std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token) = 0;
    // Whether the caller runs on the DDC thread of a running plug-in.
    virtual bool isDdcThread(int display) = 0;
    virtual bool reserved() = 0;
    // Moves each display by the fraction `delta` is of the reference display's range.
    virtual bool stepVcpScaled(int code, int reference, int delta, std::list<int>& displays) = 0;
    // Moves each display by `delta`, kept within its range; one batch write for all.
    virtual bool stepVcp(int code, int delta, std::list<int>& displays) = 0;
    virtual bool setVcpAll(int code, int value, std::list<int>& displays) = 0;
    virtual bool getVcpAll(int code, std::list<int>& displays) = 0;
    virtual bool resetAll(int code, std::list<int>& displays) = 0;
    // Remembers every active display's known value of the code.
    virtual void snapshotVcp(int code) = 0;
    virtual void clearSnapshot() = 0;
    virtual bool stepVcpScaled2(int code, int reference, int delta, std::list<int>& displays) = 0;
    // The name of the back end that serves the display, as the enumeration found it.
    virtual bool getDdcApiName(int display, std::wstring& name) = 0;
    // The model the display's capabilities name.
    virtual bool getCapabilityModel(int display, std::wstring& model) = 0;

protected:
    ~IDdc() = default;
};

} // namespace VMK
