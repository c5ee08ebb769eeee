// Events, mutexes and semaphores, named and unnamed.
#include "Mutex.h"
#include "strings/AnsiText.h"
#include "Threads.h"

#include <sim/Text.h>

namespace win32::kernel {
namespace {

class EventObject : public Object {
public:
    EventObject(bool manualReset, bool signaled) : manualReset_(manualReset), signaled(signaled) {}
    bool isSignaled(DWORD) const override { return signaled; }
    bool isWaitable() const override { return true; }
    bool acquire(DWORD) override
    {
        if (!manualReset_)
            signaled = false;
        return false;
    }

    const bool manualReset_;
    bool signaled; // guarded by lock()
};

class SemaphoreObject : public Object {
public:
    SemaphoreObject(LONG count, LONG maximum) : count(count), maximum(maximum) {}
    bool isSignaled(DWORD) const override { return count > 0; }
    bool isWaitable() const override { return true; }
    bool acquire(DWORD) override
    {
        --count;
        return false;
    }

    LONG count; // guarded by lock()
    const LONG maximum;
};

// Creates a named or unnamed object, or opens the existing one of that name: Windows hands
// back the existing object with ERROR_ALREADY_EXISTS, and fails when the name belongs to an
// object of another kind. `created` runs only for a new object.
template <class T>
HANDLE createOrOpen(LPCWSTR name, std::shared_ptr<T> candidate, const std::function<void(T&)>& created = {})
{
    std::shared_ptr<Object> object = candidate;
    if (name && *name)
        object = findOrAddNamed(name, candidate);
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const bool isNew = typed == candidate;
    if (isNew && created)
        created(*typed);
    HANDLE handle = addHandle(typed);
    SetLastError(isNew ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

template <class T>
HANDLE openNamed(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto typed = std::dynamic_pointer_cast<T>(findNamed(name));
    if (!typed) {
        SetLastError(findNamed(name) ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return addHandle(typed);
}

} // namespace

bool MutexObject::isSignaled(DWORD threadId) const
{
    return owner_ == threadId || (owner_ == 0 && sessionFree());
}

bool MutexObject::acquire(DWORD threadId)
{
    if (owner_ != threadId) {
        sessionFree(); // a wait found it free and holds the session's lock already
        owner_ = threadId;
        recursion_ = 0;
        if (auto thread = currentThreadObject(); thread->id() == threadId)
            thread->ownedMutexes.push_back(std::static_pointer_cast<MutexObject>(shared_from_this()));
    }
    ++recursion_;
    const bool wasAbandoned = abandoned_;
    abandoned_ = false;
    return wasAbandoned;
}

bool MutexObject::release(DWORD threadId)
{
    if (owner_ != threadId || recursion_ == 0)
        return false;
    if (--recursion_ == 0) {
        owner_ = 0;
        leaveSession();
        notifyAll();
    }
    return true;
}

void MutexObject::abandonBy(DWORD threadId)
{
    if (owner_ != threadId)
        return;
    owner_ = 0;
    recursion_ = 0;
    abandoned_ = true;
    leaveSession();
}

} // namespace win32::kernel

using namespace win32::kernel;
using win32::strings::wideOrEmpty;

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return createOrOpen(name, std::make_shared<EventObject>(manualReset, initialState));
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    const std::wstring wide = wideOrEmpty(name);
    return CreateEventW(attributes, manualReset, initialState, name ? wide.c_str() : nullptr);
}

HANDLE WINAPI CreateEventExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD)
{
    return CreateEventW(attributes, (flags & CREATE_EVENT_MANUAL_RESET) != 0, (flags & CREATE_EVENT_INITIAL_SET) != 0,
                        name);
}

HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR name)
{
    return openNamed<EventObject>(name);
}

static BOOL setEventState(HANDLE event, bool signaled)
{
    auto object = objectAs<EventObject>(event);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(lock());
    object->signaled = signaled;
    if (signaled)
        notifyAll();
    return TRUE;
}

BOOL WINAPI SetEvent(HANDLE event)
{
    return setEventState(event, true);
}

BOOL WINAPI ResetEvent(HANDLE event)
{
    return setEventState(event, false);
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    // Like Windows, an existing named mutex is opened without taking ownership.
    auto candidate = name && *name ? std::make_shared<MutexObject>(sessionName(name)) : std::make_shared<MutexObject>();
    return createOrOpen<MutexObject>(name, candidate, [&](MutexObject& mutex) {
        if (initialOwner) {
            const DWORD self = currentThreadId();
            std::lock_guard guard(lock());
            // Another process of the session may own it already; then it is only opened.
            if (mutex.isSignaled(self))
                mutex.acquire(self);
        }
    });
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name)
{
    const std::wstring wide = wideOrEmpty(name);
    return CreateMutexW(attributes, initialOwner, name ? wide.c_str() : nullptr);
}

HANDLE WINAPI CreateMutexExW(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD)
{
    return CreateMutexW(attributes, (flags & CREATE_MUTEX_INITIAL_OWNER) != 0, name);
}

HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR name)
{
    return openNamed<MutexObject>(name);
}

BOOL WINAPI ReleaseMutex(HANDLE mutex)
{
    auto object = objectAs<MutexObject>(mutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(lock());
    if (!object->release(currentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createOrOpen(name, std::make_shared<SemaphoreObject>(initialCount, maximumCount));
}

HANDLE WINAPI OpenSemaphoreW(DWORD, BOOL, LPCWSTR name)
{
    return openNamed<SemaphoreObject>(name);
}

BOOL WINAPI ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount)
{
    auto object = objectAs<SemaphoreObject>(semaphore);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(lock());
    if (releaseCount <= 0 || releaseCount > object->maximum - object->count) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    if (previousCount)
        *previousCount = object->count;
    object->count += releaseCount;
    notifyAll();
    return TRUE;
}
