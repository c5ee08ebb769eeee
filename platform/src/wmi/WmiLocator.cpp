/*
 * Connects a caller to one of the machine's WMI namespaces. After the argument checks and any
 * connect fault the machine has configured, the path chooses the namespace and a new WmiServices
 * object is handed out. User, password, locale, authority, flags and context are ignored.
 */
#include "wmi/WmiLocator.h"

#include "wmi/WmiServices.h"

#include <sim/Machine.h>
#include <sim/WmiFaults.h>

namespace win32::wmi {

HRESULT STDMETHODCALLTYPE WmiLocator::ConnectServer(const BSTR strNetworkResource, const BSTR, const BSTR,
                                                    const BSTR, LONG, const BSTR, IWbemContext*,
                                                    IWbemServices** ppNamespace)
{
    if (!ppNamespace || !strNetworkResource)
        return WBEM_E_INVALID_PARAMETER;
    *ppNamespace = nullptr;
    // A configured connect fault wins over the namespace check, so even a valid path fails with
    // it.
    if (const auto failure =
            sim::Machine::current().component<sim::WmiFaults>().failure(sim::WmiFaults::Step::Connect))
        return static_cast<HRESULT>(*failure);
    const auto name = WmiServices::namespaceNamed(strNetworkResource);
    if (!name)
        return WBEM_E_INVALID_NAMESPACE;
    *ppNamespace = new WmiServices(*name);
    return WBEM_S_NO_ERROR;
}

} // namespace win32::wmi
