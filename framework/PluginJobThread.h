#pragma once
// A plug-in's own job thread, which other plug-ins' threads post to while the plug-in may be
// stopping: a job is queued under the lock the thread is taken out under, so no job reaches a
// thread being deleted, and once the thread is taken out nothing more is queued.
#include "IVMKJob.h"
#include "MapLock.h"
#include "WorkOperation.h"

#include <memory>

namespace VMK {

class IExecute;
class VMKThread;

class PluginJobThread {
public:
    PluginJobThread();
    // Ends a thread still held, without draining it, within `kEndMs`.
    ~PluginJobThread();
    PluginJobThread(const PluginJobThread&) = delete;
    PluginJobThread& operator=(const PluginJobThread&) = delete;

    // Starts the thread unless one is held; false when none could be started.
    bool start();
    // Queues `job` on the thread through the product's `dispatcher`; false when no thread is held
    // (not started, or stopped) or the job was not queued.
    bool post(IExecute* dispatcher, std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token, int mode);
    // Takes the thread out, so that later posts queue nothing, and ends it: with a `drainMs` above
    // 0 the jobs queued before run first (waiting that long at most), then the thread stops
    // within `stopMs`. Does nothing when no thread is held.
    void stop(int stopMs, int drainMs = 0);

    // How long the destructor lets a thread still held finish its job.
    static constexpr int kEndMs = 2000;

private:
    MapLock m_lock;
    std::unique_ptr<VMKThread> m_thread; // guarded by m_lock; taken out whole by stop()
};

} // namespace VMK
