/*
 * Runs a queued page call through the dialog's runJs and never merges it with another queued job.
 */
#include "JSJob.h"

#include "dialog/IGui.h"

namespace VMK {

JSJob::JSJob(IGui* gui, std::wstring function, std::list<std::wstring> arguments)
    : m_gui(gui), m_function(std::move(function)), m_arguments(std::move(arguments))
{
}

WorkResult JSJob::run(WorkOperation*)
{
    // Without a dialog the job answers false and calls nothing.
    const bool answer = m_gui && m_gui->runJs(m_function, m_arguments);
    return WorkResult::of<bool>(answer);
}

bool JSJob::isSame(IVMKJob*)
{
    return false;
}

} // namespace VMK
