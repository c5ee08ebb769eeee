/*
 * request posts a job only when it flips the shared queued flag from clear to set. The job clears
 * the flag and runs the refresh under the running mutex, and close takes the same mutex to empty
 * the refresh. Because the job holds the state through a shared pointer, a job still queued after
 * the queue is gone finds an empty refresh.
 */
#include "MenuRefreshQueue.h"

#include <DebugPrint.h>
#include <VMKJobBase.h>

namespace VMK {
namespace {

class MenuRefreshJob : public VMKJobBase {
public:
    explicit MenuRefreshJob(std::shared_ptr<MenuRefreshQueue::State> state)
        : VMKJobBase(MenuRefreshQueue::kJobKey), m_state(std::move(state))
    {
    }

    WorkResult run(WorkOperation*) override
    {
        // Requests from here on need a build after this one.
        m_state->queued = false;
        std::lock_guard guard(m_state->running);
        if (m_state->refresh)
            m_state->refresh();
        return WorkResult();
    }

private:
    std::shared_ptr<MenuRefreshQueue::State> m_state; // outlives the plug-in while queued
};

} // namespace

MenuRefreshQueue::MenuRefreshQueue(std::function<void()> refresh) : m_state(std::make_shared<State>())
{
    m_state->refresh = std::move(refresh);
}

MenuRefreshQueue::~MenuRefreshQueue()
{
    close();
}

void MenuRefreshQueue::request(IExecute* dispatcher)
{
    if (!dispatcher || m_state->queued.exchange(true))
        return;
    std::shared_ptr<IVMKJob> job = std::make_shared<MenuRefreshJob>(m_state);
    // When the worker refuses the job, the flag is cleared again; otherwise every later request
    // would be dropped.
    if (!dispatcher->runOnWorker(&job, nullptr, 0)) {
        m_state->queued = false;
        DebugPrint(L"[ContextMenu] refresh not queued: the worker takes no jobs\n");
    }
}

void MenuRefreshQueue::close()
{
    std::lock_guard guard(m_state->running);
    m_state->refresh = nullptr;
}

} // namespace VMK
