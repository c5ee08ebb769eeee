#pragma once
// A queued call of a page function: made on any thread, run on the dialog's thread. The job
// owns its arguments, so calls queued together never share them.
#include <IVMKJob.h>

#include <list>
#include <string>

namespace VMK {

class IGui;

class JSJob : public IVMKJob {
public:
    JSJob(IGui* gui, std::wstring function, std::list<std::wstring> arguments);

    // IGui::runJs; the result holds its answer as a bool.
    WorkResult run(WorkOperation* operation) override;
    void cancel() override {}
    // Page calls are never merged.
    bool isSame(IVMKJob* next) override;

    const std::wstring& function() const noexcept { return m_function; }
    const std::list<std::wstring>& arguments() const noexcept { return m_arguments; }

private:
    IGui* m_gui;                         // the dialog, not owned
    std::wstring m_function;             // the page function's name
    std::list<std::wstring> m_arguments; // in call order
};

} // namespace VMK
