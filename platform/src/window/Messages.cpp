// Posting and sending messages: to windows of this process (same thread or another), to the
// windows of simulated programs, and to windows of other real processes of the session.
#include "DescribedWindowIcons.h"
#include "HitTest.h"
#include "SessionPeers.h"
#include "TrackSizes.h"
#include "WindowManager.h"

#include <sim/Text.h>

#include <algorithm>
#include <cstring>

namespace win32::window {
namespace {

// How often a sender watching for a hung receiver looks again.
constexpr uint64_t kHungPollUs = 100'000;

// The answer a window without a procedure in this process gives: text messages are answered
// from the title the window manager keeps, as Windows answers them for other processes, and a
// hit test as the system's default handling answers it.
LRESULT answerFromRecord(const sim::DesktopWindow& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The hit test is worked out from the window record, not asked of the window.
    if (message == WM_NCHITTEST)
        return hitTest(window, lParam);
    // The title length in characters, without the terminator.
    if (message == WM_GETTEXTLENGTH)
        return static_cast<LRESULT>(window.title.size());
    // Writes through lParam; sendToForeign refuses a null lParam for this message before it gets
    // here.
    if (message == WM_GETMINMAXINFO) {
        *reinterpret_cast<MINMAXINFO*>(lParam) = minMaxInfoOf(window);
        return 0;
    }
    if (message == WM_GETICON)
        return reinterpret_cast<LRESULT>(describedWindowIcon(window, wParam));
    // wParam is the buffer size in characters including the terminator: a title of 10 characters
    // and wParam 4 copy 3 characters, put the terminator at index 3 and answer 3. A null buffer or
    // a size of zero answers 0 and writes nothing.
    if (message == WM_GETTEXT) {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        const size_t copied = std::min<size_t>(window.title.size(), wParam - 1);
        std::wmemcpy(buffer, window.title.data(), copied);
        buffer[copied] = L'\0';
        return static_cast<LRESULT>(copied);
    }
    // Every other message is answered with 0.
    return 0;
}

// Sends to a window that has no procedure in this process.
bool sendToForeign(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs,
                   LRESULT* result)
{
    const auto described = describe(window);
    if (!described) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // A window of a simulated program takes the first branch; any other described window belongs
    // to another real process.
    if (desktop().window(described->handle)) {
        // A simulated program: a hung one answers nothing until it recovers.
        if (desktop().isHung(described->handle)) {
            if (flags & SMTO_ABORTIFHUNG) {
                SetLastError(ERROR_TIMEOUT);
                return false;
            }
            // SendMessageW passes INFINITE; a deadline of kNever makes the loop below wait until
            // the program recovers.
            const uint64_t deadline = kernel::deadlineAfter(timeoutMs);
            for (;;) {
                if (!desktop().isHung(described->handle))
                    break;
                const uint64_t now = nowUs();
                if (deadline != kernel::kNever && now >= deadline) {
                    SetLastError(ERROR_TIMEOUT);
                    return false;
                }
                // The wait serves only as a timed sleep of at most kHungPollUs; after it the hung
                // state is asked again.
                std::unique_lock held(kernel::lock());
                kernel::waitUntil(held, std::min(deadline, now + kHungPollUs), [] { return false; });
            }
        }
        // The system copies the record across processes; it cannot copy from nowhere.
        if (message == WM_GETMINMAXINFO && !lParam) {
            SetLastError(ERROR_NOACCESS);
            return false;
        }
        // The program is told of the message first; the answer then comes from the record, not
        // from the program.
        desktop().deliver(described->handle,
                          sim::ReceivedMessage{message, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam)});
        *result = answerFromRecord(*described, message, wParam, lParam);
        return true;
    }
    // A window of another real process: only what the session record knows can be answered.
    if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
        *result = answerFromRecord(*described, message, wParam, lParam);
        return true;
    }
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

// Maps the SMTO flags to send options; the payload is left empty.
SendOptions optionsFrom(UINT flags, DWORD timeoutMs)
{
    SendOptions options;
    options.block = flags & SMTO_BLOCK;
    options.abortIfHung = flags & SMTO_ABORTIFHUNG;
    options.noTimeoutIfNotHung = flags & SMTO_NOTIMEOUTIFNOTHUNG;
    options.timeoutMs = timeoutMs;
    return options;
}

// System messages whose parameters point into the sender's memory: by the time a posted one is
// handled the memory may be gone, and one that came from another process points nowhere, so
// Windows sends them only.
bool carriesPointer(UINT message)
{
    // PostMessageW and PostThreadMessageW refuse these with ERROR_MESSAGE_SYNC_ONLY.
    switch (message) {
    case WM_CREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_COPYDATA:
    case WM_NOTIFY:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_NCCREATE:
    case WM_NCCALCSIZE:
    case WM_DPICHANGED:
        return true;
    default:
        return false;
    }
}

// The window may have been destroyed since the caller looked it up, so it is checked again under
// the lock together with its thread's queue.
bool postToLocal(const std::shared_ptr<LocalWindow>& target, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard guard(kernel::lock());
    auto queue = queueLocked(target->threadId, false);
    if (!queue || !localLocked(target->handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    const MSG posted{target->handle, message, wParam, lParam, GetTickCount(), {}};
    return postLocked(*queue, posted, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

} // namespace

// On the window's own thread the procedure is called at once, with no queue and no use of the
// options. For another thread a record is queued on that thread and the call waits until the
// record is done, the deadline passes or the receiver is found hung.
bool sendToLocal(const std::shared_ptr<LocalWindow>& target, UINT message, WPARAM wParam, LPARAM lParam,
                 const SendOptions& options, LRESULT* result)
{
    const DWORD self = kernel::currentThreadId();
    if (target->threadId == self) {
        *result = callWindow(target->handle, message, wParam, lParam);
        return true;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->window = target->handle;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    // The payload lives as long as the record; the move/size loop passes the RECT that lParam
    // points to, so it stays valid until the receiver has handled it.
    sent->payload = options.payload;
    const uint64_t deadline = kernel::deadlineAfter(options.timeoutMs);
    // The hung state changes without a notification, so with either hung option the wait wakes
    // every kHungPollUs to look again.
    const bool watchHung = options.abortIfHung || options.noTimeoutIfNotHung;

    std::unique_lock held(kernel::lock());
    auto targetQueue = queueLocked(target->threadId, false);
    if (!targetQueue || !localLocked(target->handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // This thread's queue is created if needed, so what other threads send to it during the wait
    // has somewhere to land.
    auto own = queueLocked(self, true);
    targetQueue->sent.push_back(sent);
    targetQueue->newBits |= QS_SENDMESSAGE;
    kernel::notifyAll();

    // A thread waiting for its reply still answers what other threads send to it.
    const bool wasWaiting = own->waiting;
    own->waiting = true;
    bool answered = false;
    for (;;) {
        if (sent->done) {
            answered = true;
            break;
        }
        // Without SMTO_BLOCK, messages sent to this thread are handled while it waits, so two
        // threads sending to each other do not wait on each other forever; WinEvents wait for the
        // next pump.
        if (!options.block && !own->sent.empty()) {
            runIncomingLocked(held, *own, false);
            continue;
        }
        const bool hung = isHungLocked(*targetQueue);
        // SMTO_ABORTIFHUNG gives up at once when the receiver is hung, before the deadline.
        if (options.abortIfHung && hung)
            break;
        // With SMTO_NOTIMEOUTIFNOTHUNG there is no deadline while the receiver responds; the
        // deadline applies once it is hung.
        const uint64_t limit = options.noTimeoutIfNotHung && !hung ? kernel::kNever : deadline;
        const uint64_t now = nowUs();
        if (limit != kernel::kNever && now >= limit)
            break;
        // For example, a timeout of 5000 ms with a hung option wakes at most every 100 ms to look
        // at the receiver again.
        const uint64_t wake = watchHung ? std::min(limit, now + kHungPollUs) : limit;
        kernel::waitUntil(held, wake, [&] { return sent->done || (!options.block && !own->sent.empty()); });
    }
    own->waiting = wasWaiting;
    // A record already started is left to finish; the receiver still sets its result, which nobody
    // reads, and shared ownership keeps it alive until then.
    if (!answered) {
        // Not yet begun: taken back, so that its data never outlives this call unseen.
        if (!sent->started)
            std::erase(targetQueue->sent, sent);
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    *result = sent->result;
    return true;
}

} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

// No queue is created here: a thread that never made one fails with ERROR_INVALID_THREAD_ID.
BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (carriesPointer(message)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    std::lock_guard guard(kernel::lock());
    auto queue = queueLocked(threadId, false);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    const MSG posted{nullptr, message, wParam, lParam, GetTickCount(), {}};
    return postLocked(*queue, posted, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE) ? TRUE : FALSE;
}

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Also what keeps another process's post from making a window write through a stray pointer.
    if (carriesPointer(message)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    // A null window posts to the calling thread, whose queue is made first so that the post below
    // finds it.
    if (!window) {
        const DWORD self = kernel::currentThreadId();
        {
            std::lock_guard guard(kernel::lock());
            queueLocked(self, true);
        }
        return PostThreadMessageW(self, message, wParam, lParam);
    }
    // Only this process's top-level windows receive the broadcast, and the answer is TRUE whatever
    // each post gives.
    if (window == HWND_BROADCAST) {
        for (HWND own : ownTopLevelWindows())
            PostMessageW(own, message, wParam, lParam);
        return TRUE;
    }
    // A local window is tried first, then a simulated program's window, then a window of another
    // session process; a peer that fails to take the request ends in ERROR_INVALID_WINDOW_HANDLE.
    if (auto target = local(window))
        return postToLocal(target, message, wParam, lParam) ? TRUE : FALSE;
    if (desktop().window(handleValue(window))) {
        desktop().deliver(handleValue(window),
                          sim::ReceivedMessage{message, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam)});
        return TRUE;
    }
    if (auto peer = SessionPeers::instance().find(handleValue(window))) {
        PeerRequest request{PeerRequest::kPost, peer->handle, message, static_cast<uint64_t>(wParam),
                            static_cast<int64_t>(lParam)};
        if (SessionPeers::instance().send(*peer, request))
            return TRUE;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

// A failed or timed-out send answers 0, the same as a window that answered 0; a broadcast always
// answers 0.
LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (window == HWND_BROADCAST) {
        for (HWND own : ownTopLevelWindows())
            SendMessageW(own, message, wParam, lParam);
        return 0;
    }
    if (auto target = local(window)) {
        sendToLocal(target, message, wParam, lParam, SendOptions{}, &result);
        return result;
    }
    // Other processes' windows get no flags and an INFINITE timeout, so a hung simulated program
    // is waited for until it recovers.
    return sendToForeign(window, message, wParam, lParam, 0, INFINITE, &result) ? result : 0;
}

LRESULT WINAPI SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                   UINT timeout, PDWORD_PTR result)
{
    LRESULT answer = 0;
    // The broadcast reaches only local windows, ignores each outcome, answers TRUE and leaves
    // result unwritten.
    if (window == HWND_BROADCAST) {
        for (HWND own : ownTopLevelWindows()) {
            if (auto target = local(own))
                sendToLocal(target, message, wParam, lParam, optionsFrom(flags, timeout), &answer);
        }
        return TRUE;
    }
    bool answered;
    if (auto target = local(window))
        answered = sendToLocal(target, message, wParam, lParam, optionsFrom(flags, timeout), &answer);
    else
        answered = sendToForeign(window, message, wParam, lParam, flags, timeout, &answer);
    // On failure result is left as it was and 0 is answered.
    if (!answered)
        return 0;
    if (result)
        *result = static_cast<DWORD_PTR>(answer);
    return TRUE;
}

// The 8-bit forms convert the text messages; text is UTF-8 on this machine.
LRESULT WINAPI SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                   UINT timeout, PDWORD_PTR result)
{
    // The text is fetched as UTF-16 into a buffer of wParam characters, converted and cut to
    // wParam - 1 bytes; wParam counts bytes for the narrow buffer. With the title "héllo" and
    // wParam 8, five characters come back, they make 6 bytes, and result is 6.
    if (message == WM_GETTEXT && lParam && wParam > 0) {
        std::wstring wide(wParam, L'\0');
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(window, message, wParam, reinterpret_cast<LPARAM>(wide.data()), flags, timeout,
                                 &length))
            return 0;
        // The wide answer is clamped to the buffer before conversion so only text the receiver
        // wrote is converted.
        wide.resize(std::min<size_t>(length, wParam - 1));
        const std::string narrow = sim::toUtf8(wide);
        auto* buffer = reinterpret_cast<char*>(lParam);
        const size_t copied = std::min<size_t>(narrow.size(), wParam - 1);
        std::memcpy(buffer, narrow.data(), copied);
        buffer[copied] = '\0';
        if (result)
            *result = copied;
        return TRUE;
    }
    if (message == WM_SETTEXT && lParam) {
        // The wide copy lives until the send returns, which is enough because the receiver handles
        // the text inside the send.
        const std::wstring wide = sim::fromUtf8(reinterpret_cast<const char*>(lParam));
        return SendMessageTimeoutW(window, message, wParam, reinterpret_cast<LPARAM>(wide.c_str()), flags, timeout,
                                   result);
    }
    // Every other message, WM_GETTEXTLENGTH among them, passes unchanged, so lengths stay in wide
    // characters.
    return SendMessageTimeoutW(window, message, wParam, lParam, flags, timeout, result);
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    // The answer comes back only through result, which stays 0 when the send fails.
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
    return static_cast<LRESULT>(result);
}

// On the window's own thread the procedure runs at once; for another thread the message is queued
// and the call returns without waiting for an answer; a window of another process goes to
// sendToForeign with a timeout of 0 and SMTO_ABORTIFHUNG, so a hung program refuses it at once.
BOOL WINAPI SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto target = local(window);
    if (!target) {
        LRESULT ignored;
        return sendToForeign(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 0, &ignored) ? TRUE : FALSE;
    }
    if (target->threadId == kernel::currentThreadId()) {
        callWindow(window, message, wParam, lParam);
        return TRUE;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    std::lock_guard guard(kernel::lock());
    auto queue = queueLocked(target->threadId, false);
    if (!queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Nobody waits on this record; its result is set but never read.
    queue->sent.push_back(sent);
    queue->newBits |= QS_SENDMESSAGE;
    kernel::notifyAll();
    return TRUE;
}
