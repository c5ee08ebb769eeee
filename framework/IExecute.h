#pragma once
// The product's job dispatcher: the one way work moves between threads. Every job argument
// points to a shared job, every token argument (may be null) receives the queued operation, and
// every mode is a post mode of IVMKThread.
#include "IVMKJob.h"
#include "TimerToken.h"
#include "WorkOperation.h"

#include <windows.h>

#include <functional>
#include <memory>

namespace VMK {

class IPresenter2;
class IVMKThread;
class Object;

class IExecute {
public:
    virtual ~IExecute() = default;
    // To the presenter while one is set, else to the hidden window's job thread. True when the
    // job was handed over.
    virtual bool runOnUiThread(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode) = 0;
    // To the product's worker; false when there is none or it takes no more jobs.
    virtual bool runOnWorker(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode) = 0;
    // To `thread`, or to the worker when it is null; true when the job was posted.
    virtual bool runOnThread(IVMKThread* thread, std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token,
                             int mode) = 0;
    // On a new thread of its own that nobody waits for; true when the thread started.
    virtual bool runDetached(std::shared_ptr<IVMKJob>* job) = 0;
    // A timer on the hidden main window that runs `job` on the main thread after `intervalMs`,
    // again and again when `repeat`. Timer id 0 draws a free id from 0x8001 to 0xEFFF; a given
    // id replaces the timer that has it. `token` (may be null) receives the timer. True when
    // the timer was set.
    virtual bool startTimer(UINT timerId, UINT intervalMs, bool repeat, std::shared_ptr<IVMKJob>* job,
                            TimerToken* token) = 0;
    // Calls `function` with the presenter when `presenter` is the one set; true when it was called.
    virtual bool withPresenter(Object* presenter, const std::function<void(IPresenter2*)>& function) = 0;
};

// The running product's dispatcher, for code that is not handed the product; null before the
// product initialises.
extern IExecute* g_dispatcher;

} // namespace VMK
