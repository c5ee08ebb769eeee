#include "PluginJobThread.h"

#include "Delegate.h"
#include "EmptyJob.h"
#include "IExecute.h"
#include "VMKThread.h"

namespace VMK {

PluginJobThread::PluginJobThread() = default;

PluginJobThread::~PluginJobThread()
{
    stop(kEndMs);
}

bool PluginJobThread::start()
{
    MapLock::Guard guard(m_lock);
    if (!m_thread)
        m_thread.reset(VMKThread::create());
    return m_thread != nullptr;
}

bool PluginJobThread::post(IExecute* dispatcher, std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token,
                           int mode)
{
    if (dispatcher == nullptr)
        return false;
    VMKThread* own = nullptr;
    {
        MapLock::Guard guard(m_lock);
        if (m_thread == nullptr)
            return false;
        if (mode != IVMKThread::kPostPriority || !m_thread->isCurrentThread())
            return dispatcher->runOnThread(m_thread.get(), &job, token, mode);
        own = m_thread.get();
    }
    // Posted by the thread's own job, a priority job runs at once: it runs outside the lock, or
    // the events it fires would hold it while their dispatch lock is taken, and another thread
    // posting from an event it dispatches takes the two the other way round. The lock keeps
    // nothing safer here: the thread's own job is running on it either way.
    return dispatcher->runOnThread(own, &job, token, mode);
}

void PluginJobThread::stop(int stopMs, int drainMs)
{
    std::unique_ptr<VMKThread> thread;
    {
        MapLock::Guard guard(m_lock);
        thread.swap(m_thread);
    }
    if (!thread)
        return;
    if (drainMs > 0) {
        // Jobs run in order: once this one ran, every job queued before it has.
        Delegate delegate(std::make_shared<EmptyJob>(0));
        std::shared_ptr<WorkOperation> drained;
        thread->post(IVMKThread::kPostNormal, &delegate, &drained);
        if (drained)
            drained->wait(drainMs);
    }
    thread->stop(stopMs);
}

} // namespace VMK
