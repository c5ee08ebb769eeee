#include "wmi/WmiLocator.h"

#include "wmi/WmiServices.h"

namespace win32::wmi {

HRESULT STDMETHODCALLTYPE WmiLocator::ConnectServer(const BSTR strNetworkResource, const BSTR, const BSTR,
                                                    const BSTR, LONG, const BSTR, IWbemContext*,
                                                    IWbemServices** ppNamespace)
{
    if (!ppNamespace || !strNetworkResource)
        return WBEM_E_INVALID_PARAMETER;
    *ppNamespace = nullptr;
    // The machine provides the one namespace the program uses.
    if (!WmiServices::isRootWmi(strNetworkResource))
        return WBEM_E_INVALID_NAMESPACE;
    *ppNamespace = new WmiServices();
    return WBEM_S_NO_ERROR;
}

} // namespace win32::wmi
