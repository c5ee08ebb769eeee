/*
 * Keeps one repeating timer that posts a cookie save to the worker every kCookieSaveRetryMs.
 * retryCookieSave starts it and stopCookieSaveRetry stops it, both under one lock, so a start and
 * a stop never interleave.
 */
#include "CookieSaveRetry.h"

#include <ActionJob_T.h>
#include <DebugPrint.h>
#include <IExecute.h>
#include <TimerToken.h>
#include <UiServices.h>

#include <mutex>

namespace VMK {
namespace {

std::mutex& retryLock()
{
    static std::mutex guard;
    return guard;
}

TimerToken& retryTimer()
{
    static TimerToken timer;
    return timer;
}

} // namespace

void retryCookieSave()
{
    std::lock_guard guard(retryLock());
    IExecute* dispatcher = g_dispatcher;
    // Without a dispatcher no timer can be started, and a timer already running is left as it is.
    if (dispatcher == nullptr || retryTimer().isRunning() == 1)
        return;
    // The timer fires on the main thread; the save runs on the worker, as every cookie save does.
    std::shared_ptr<IVMKJob> post = std::make_shared<ActionJob_T<bool>>(0, [] {
        // The dispatcher is read again at each firing, because it may be gone by then.
        IExecute* running = g_dispatcher;
        std::shared_ptr<IVMKJob> save = std::make_shared<ActionJob_T<bool>>(0, &SaveGlobalCookies);
        return running != nullptr && running->runOnWorker(&save, nullptr, 0);
    });
    if (!dispatcher->startTimer(0, kCookieSaveRetryMs, true, &post, &retryTimer()))
        DebugPrint(L"Cookies: no timer tries the file again; the next change saves the cookies\n");
}

void stopCookieSaveRetry()
{
    std::lock_guard guard(retryLock());
    retryTimer().stop();
}

} // namespace VMK
