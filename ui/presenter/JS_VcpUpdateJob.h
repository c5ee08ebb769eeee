#pragma once
// A page call that a later one with the same key1 replaces while both wait in the queue, so a
// burst of updates of one value reaches the page once, with the last text.
#include "JSJob.h"

namespace VMK {

class JS_VcpUpdateJob : public JSJob {
public:
    JS_VcpUpdateJob(IGui* gui, std::wstring function, std::list<std::wstring> arguments, int key1, int key2);

    // True when `next` is also a JS_VcpUpdateJob with the same key1 (key2 is not compared).
    bool isSame(IVMKJob* next) override;

    int key1() const noexcept { return m_key1; }
    int key2() const noexcept { return m_key2; }

private:
    int m_key1; // what the update is about
    int m_key2; // carried along, never compared
};

} // namespace VMK
