/*
 * Each call passes straight through to one Windows mutex handle and answers the Windows result
 * unchanged; if CreateMutexA fails, the handle is null and is not closed.
 */
#include "WaitableObject.h"

CWaitableObject::CWaitableObject(const char* mutexName) : m_mutex(CreateMutexA(nullptr, FALSE, mutexName))
{
}

CWaitableObject::~CWaitableObject()
{
    if (m_mutex)
        CloseHandle(m_mutex);
}

DWORD CWaitableObject::Lock()
{
    return WaitForSingleObject(m_mutex, INFINITE);
}

DWORD CWaitableObject::LockTimeout(DWORD milliseconds)
{
    return WaitForSingleObject(m_mutex, milliseconds);
}

BOOL CWaitableObject::Unlock()
{
    return ReleaseMutex(m_mutex);
}
