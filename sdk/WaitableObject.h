#pragma once
// A Windows mutex owned by an object: the lock of the SDK's drivers, its display cache and its
// capabilities reader. The mutex is recursive for the thread that holds it.
#include <windows.h>

class IWaitableObject {
public:
    virtual ~IWaitableObject() = default;
    // Waits without time-out; answers the wait result (WAIT_OBJECT_0, WAIT_ABANDONED ...).
    virtual DWORD Lock() = 0;
    virtual DWORD LockTimeout(DWORD milliseconds) = 0;
    // Answers ReleaseMutex's result.
    virtual BOOL Unlock() = 0;
};

class CWaitableObject : public IWaitableObject {
public:
    // An unnamed mutex guards this process only; a named one also the other processes that
    // open the same name.
    explicit CWaitableObject(const char* mutexName = nullptr);
    ~CWaitableObject() override;
    CWaitableObject(const CWaitableObject&) = delete;
    CWaitableObject& operator=(const CWaitableObject&) = delete;

    DWORD Lock() override;
    DWORD LockTimeout(DWORD milliseconds) override;
    BOOL Unlock() override;

    // The mutex; closed only by the destructor.
    HANDLE MutexHandle() const noexcept { return m_mutex; }

private:
    HANDLE m_mutex;
};

// Releases a held CWaitableObject when it goes, so that no path out of a locked operation
// leaves the mutex held.
class CAutoUnlock {
public:
    explicit CAutoUnlock(IWaitableObject* object) noexcept : m_object(object) {}
    ~CAutoUnlock()
    {
        if (m_object)
            m_object->Unlock();
    }
    CAutoUnlock(const CAutoUnlock&) = delete;
    CAutoUnlock& operator=(const CAutoUnlock&) = delete;

private:
    IWaitableObject* m_object;
};
