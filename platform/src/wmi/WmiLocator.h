#pragma once
// The WBEM locator: connects to a namespace of this machine.
#include "com/ComObject.h"

#include <wbemidl.h>

namespace win32::wmi {

class WmiLocator final : public com::ComObject<IWbemLocator> {
public:
    WmiLocator() : ComObject(IID_IWbemLocator) {}

    HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR strNetworkResource, const BSTR strUser, const BSTR strPassword,
                                            const BSTR strLocale, LONG lSecurityFlags, const BSTR strAuthority,
                                            IWbemContext* pCtx, IWbemServices** ppNamespace) override;
};

} // namespace win32::wmi
