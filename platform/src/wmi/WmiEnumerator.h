#pragma once
// A forward-only enumerator over the objects a query found. A query whose provider cannot
// answer on this machine fails when the first object is asked for, as WMI's semisynchronous
// calls report it.
#include "com/ComObject.h"
#include "wmi/WmiObject.h"

#include <mutex>
#include <vector>

namespace win32::wmi {

class WmiEnumerator final : public com::ComObject<IEnumWbemClassObject> {
public:
    // failure: what Next reports instead of objects (S_OK: none).
    WmiEnumerator(std::vector<WmiObject*> objects, HRESULT failure);
    ~WmiEnumerator() override;

    HRESULT STDMETHODCALLTYPE Next(LONG lTimeout, ULONG uCount, IWbemClassObject** apObjects,
                                   ULONG* puReturned) override;
    HRESULT STDMETHODCALLTYPE Skip(LONG lTimeout, ULONG nCount) override;
    // A forward-only enumerator cannot go back.
    HRESULT STDMETHODCALLTYPE Reset() override { return WBEM_E_INVALID_PARAMETER; }
    HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return WBEM_E_INVALID_PARAMETER; }

private:
    std::mutex mutex_;
    std::vector<WmiObject*> objects_; // one reference each, released with the enumerator
    size_t next_ = 0;
    HRESULT failure_;
};

} // namespace win32::wmi
