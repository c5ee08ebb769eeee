/*
 * Hands out a fixed list of WMI objects, holding one reference to each until the enumerator is
 * destroyed. Next gives out AddRef'd pointers and Skip advances past objects, both moving one
 * cursor under a mutex. A failure code given at construction makes both return that code.
 */
#include "wmi/WmiEnumerator.h"

namespace win32::wmi {

WmiEnumerator::WmiEnumerator(std::vector<WmiObject*> objects, HRESULT failure)
    : ComObject(IID_IEnumWbemClassObject), objects_(std::move(objects)), failure_(failure)
{
}

WmiEnumerator::~WmiEnumerator()
{
    for (WmiObject* object : objects_)
        object->Release();
}

// The timeout is ignored. With 3 objects left, Next(5) returns 3 objects and WBEM_S_FALSE.
HRESULT STDMETHODCALLTYPE WmiEnumerator::Next(LONG, ULONG uCount, IWbemClassObject** apObjects, ULONG* puReturned)
{
    if (!apObjects || !puReturned)
        return WBEM_E_INVALID_PARAMETER;
    *puReturned = 0;
    if (FAILED(failure_))
        return failure_;
    std::lock_guard lock(mutex_);
    while (*puReturned < uCount && next_ < objects_.size()) {
        WmiObject* object = objects_[next_++];
        object->AddRef();
        apObjects[(*puReturned)++] = object;
    }
    return *puReturned == uCount ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
}

HRESULT STDMETHODCALLTYPE WmiEnumerator::Skip(LONG, ULONG nCount)
{
    if (FAILED(failure_))
        return failure_;
    std::lock_guard lock(mutex_);
    // With 2 objects left, Skip(5) moves to the end and returns WBEM_S_FALSE.
    const size_t left = objects_.size() - next_;
    next_ += std::min<size_t>(left, nCount);
    return left >= nCount ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
}

} // namespace win32::wmi
