// Waiting on kernel objects, closing and duplicating handles.
#include "Kernel.h"

#include <vector>

using namespace win32::kernel;

namespace win32::kernel {

bool waitableObjects(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<Object>>& objects)
{
    objects.clear();
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto object = objectFor(handles[i]);
        if (!object || !object->isWaitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        objects.push_back(std::move(object));
    }
    return true;
}

bool allSignaled(const std::vector<std::shared_ptr<Object>>& objects, DWORD threadId)
{
    for (const auto& object : objects) {
        if (!object->isSignaled(threadId))
            return false;
    }
    return true;
}

DWORD acquireAll(const std::vector<std::shared_ptr<Object>>& objects, DWORD threadId)
{
    DWORD result = WAIT_OBJECT_0;
    for (DWORD i = 0; i < objects.size(); ++i) {
        if (objects[i]->acquire(threadId) && result == WAIT_OBJECT_0)
            result = WAIT_ABANDONED_0 + i;
    }
    return result;
}

DWORD acquireFirst(const std::vector<std::shared_ptr<Object>>& objects, DWORD threadId)
{
    for (DWORD i = 0; i < objects.size(); ++i) {
        if (objects[i]->isSignaled(threadId))
            return (objects[i]->acquire(threadId) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
    }
    return WAIT_TIMEOUT;
}

} // namespace win32::kernel

DWORD WINAPI WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, BOOL)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Object>> objects;
    if (!waitableObjects(count, handles, objects))
        return WAIT_FAILED;
    const DWORD self = currentThreadId();
    const uint64_t deadline = deadlineAfter(milliseconds);

    DWORD result = WAIT_TIMEOUT;
    auto tryAcquire = [&] {
        if (waitAll)
            result = allSignaled(objects, self) ? acquireAll(objects, self) : WAIT_TIMEOUT;
        else
            result = acquireFirst(objects, self);
        return result != WAIT_TIMEOUT;
    };
    std::unique_lock held(lock());
    waitUntil(held, deadline, tryAcquire);
    return result;
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    return WaitForMultipleObjectsEx(count, handles, waitAll, milliseconds, FALSE);
}

DWORD WINAPI WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable)
{
    return WaitForMultipleObjectsEx(1, &handle, FALSE, milliseconds, alertable);
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjectsEx(1, &handle, FALSE, milliseconds, FALSE);
}

BOOL WINAPI CloseHandle(HANDLE handle)
{
    if (handle == GetCurrentThread() || handle == GetCurrentProcess())
        return TRUE; // pseudo handles need no closing
    if (!closeHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD,
                            BOOL, DWORD options)
{
    // Only handles within this process can be duplicated here.
    if (sourceProcess != GetCurrentProcess() || targetProcess != GetCurrentProcess() || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = objectFor(source);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *target = addHandle(object);
    if (options & DUPLICATE_CLOSE_SOURCE)
        CloseHandle(source);
    return TRUE;
}
