/*
 * Finds the instance name of the first monitor that WMI lists under WmiMonitorBrightness, querying
 * at most once per object and caching the answer. instanceName() fills the cache through query().
 * query() goes through the locator, the service, the query and the first result, each held by a
 * ComRef or ScopedBstr, so every early return releases what was made so far.
 */
#include "WmiBrightnessProbe.h"

#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

namespace VMK {

namespace {

// Releases a COM interface at the end of its scope.
template <class Interface>
class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (p_ != nullptr)
            p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    Interface* get() const noexcept { return p_; }
    Interface* operator->() const noexcept { return p_; }
    Interface** out() noexcept { return &p_; }

private:
    Interface* p_ = nullptr;
};

// A BSTR for the scope of one call.
class ScopedBstr {
public:
    explicit ScopedBstr(const wchar_t* text) : value_(SysAllocString(text)) {}
    ~ScopedBstr() { SysFreeString(value_); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;

    BSTR get() const noexcept { return value_; }

private:
    BSTR value_;
};

} // namespace

std::wstring WmiBrightnessProbe::instanceName()
{
    MapLock::Guard guard(lock_);
    // query() never returns an empty string, since a missing or empty name gives kUnknown. So once
    // answer_ is filled it stays non-empty and later calls only copy it. Holding the guard across
    // the query makes concurrent callers wait for that one answer.
    if (answer_.empty()) {
        // Set before the query, so that even a query that throws or hangs up is not repeated.
        answer_ = kUnknown;
        answer_ = query();
    }
    return answer_;
}

std::wstring WmiBrightnessProbe::query()
{
    ComRef<IWbemLocator> locator;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_ALL, IID_IWbemLocator,
                                reinterpret_cast<void**>(locator.out()))))
        return kUnknown;

    ComRef<IWbemServices> services;
    const ScopedBstr wmiNamespace(L"root\\WMI");
    if (wmiNamespace.get() == nullptr ||
        FAILED(locator->ConnectServer(wmiNamespace.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      services.out())))
        return kUnknown;
    // Sets the impersonation level on the service proxy; without it, WMI calls made through the
    // proxy may be refused.
    if (FAILED(CoSetProxyBlanket(services.get(), RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_NONE, nullptr,
                                 RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE)))
        return kUnknown;

    ComRef<IEnumWbemClassObject> found;
    const ScopedBstr language(L"WQL");
    const ScopedBstr text(L"SELECT * FROM WmiMonitorBrightness");
    if (language.get() == nullptr || text.get() == nullptr ||
        FAILED(services->ExecQuery(language.get(), text.get(), WBEM_FLAG_FORWARD_ONLY, nullptr, found.out())))
        return kUnknown;

    ComRef<IWbemClassObject> first;
    ULONG returned = 0;
    if (FAILED(found->Next(WBEM_INFINITE, 1, first.out(), &returned)) || returned != 1 || first.get() == nullptr)
        return kUnknown;

    VARIANT name;
    VariantInit(&name);
    std::wstring answer = kUnknown;
    // Only a BSTR of at least one character is copied, by its stored length; VariantClear then
    // frees the variant whatever the outcome.
    if (SUCCEEDED(first->Get(L"InstanceName", 0, &name, nullptr, nullptr)) && name.vt == VT_BSTR &&
        name.bstrVal != nullptr && SysStringLen(name.bstrVal) > 0)
        answer.assign(name.bstrVal, SysStringLen(name.bstrVal));
    VariantClear(&name);
    return answer;
}

} // namespace VMK
