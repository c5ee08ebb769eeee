/*
 * Answers instance enumerations and simple WQL queries for the two namespaces. ExecQuery reduces a
 * query to its class name, while CreateInstanceEnum takes the class name directly; both reach
 * enumerate. enumerate first checks the machine's configured enumeration fault. It then builds a
 * fresh WmiObject for each instance of the one class the namespace offers and wraps them in a
 * WmiEnumerator. An empty brightness class becomes a provider failure, reported at once or
 * deferred to the enumerator's first Next, depending on the caller's flags.
 */
#include "wmi/WmiServices.h"

#include "wmi/MonitorBrightnessInstances.h"
#include "wmi/VideoControllerInstances.h"
#include "wmi/WmiEnumerator.h"

#include <sim/Machine.h>
#include <sim/Text.h>
#include <sim/WmiFaults.h>

#include <sstream>

namespace win32::wmi {
namespace {

// The class named by "SELECT <properties> FROM <class>"; empty when the text is not such a query.
std::wstring queriedClass(const std::wstring& query)
{
    // Words are split on whitespace only, so FROM must stand apart. For example, "SELECT
    // Active,Levels FROM WmiMonitorBrightness" gives "WmiMonitorBrightness".
    std::wistringstream words(query);
    std::wstring word;
    if (!(words >> word) || !sim::equalsNoCase(word, L"SELECT"))
        return {};
    bool sawProperty = false;
    // Every word between SELECT and FROM counts as part of the property list; their content is not
    // checked.
    while (words >> word && !sim::equalsNoCase(word, L"FROM"))
        sawProperty = true;
    std::wstring className;
    // A query is rejected when it has no property word ("SELECT FROM X"), runs out of words before
    // FROM (word then keeps the last word read), has no class after FROM, or has any word after
    // the class, such as a WHERE clause.
    if (!sawProperty || !sim::equalsNoCase(word, L"FROM") || !(words >> className) || (words >> word))
        return {};
    return className;
}

std::vector<WmiObject*> monitorBrightnessObjects()
{
    // Each instance gets a newly created WmiObject; the vector's pointers are then handed to a
    // WmiEnumerator.
    std::vector<WmiObject*> objects;
    for (const MonitorBrightness& instance : monitorBrightnessInstances())
        objects.push_back(new WmiObject(L"WmiMonitorBrightness",
                                        {
                                            {L"InstanceName", CIM_STRING, instance.instanceName},
                                            {L"Active", CIM_BOOLEAN, instance.active},
                                            {L"CurrentBrightness", CIM_UINT8, instance.currentBrightness},
                                            {L"Levels", CIM_UINT32, instance.levels},
                                        }));
    return objects;
}

} // namespace

std::optional<WmiServices::Namespace> WmiServices::namespaceNamed(const std::wstring& path)
{
    std::wstring normal = path;
    for (wchar_t& c : normal)
        if (c == L'/')
            c = L'\\';
    // Each local prefix is stripped only when something follows it. For example,
    // "//localhost/ROOT/WMI" becomes "\\localhost\ROOT\WMI", then "ROOT\WMI", which gives RootWmi.
    for (const wchar_t* local : {L"\\\\.\\", L"\\\\localhost\\"})
        if (normal.size() > wcslen(local) && sim::equalsNoCase(normal.substr(0, wcslen(local)), local))
            normal = normal.substr(wcslen(local));
    if (sim::equalsNoCase(normal, L"root\\wmi"))
        return Namespace::RootWmi;
    if (sim::equalsNoCase(normal, L"root\\cimv2"))
        return Namespace::RootCimV2;
    return std::nullopt;
}

HRESULT WmiServices::enumerate(const std::wstring& className, LONG flags, IEnumWbemClassObject** ppEnum)
{
    // A configured enumeration fault fails every class before the namespace or class is looked at.
    if (const auto failure = sim::Machine::current().component<sim::WmiFaults>().failure(
            sim::WmiFaults::Step::EnumerateInstances))
        return static_cast<HRESULT>(*failure);
    // root\cimv2 offers only Win32_VideoController, and its enumerator never carries a failure.
    if (namespace_ == Namespace::RootCimV2) {
        if (!sim::equalsNoCase(className, L"Win32_VideoController"))
            return WBEM_E_INVALID_CLASS;
        *ppEnum = new WmiEnumerator(videoControllerObjects(), S_OK);
        return WBEM_S_NO_ERROR;
    }
    // Any namespace other than root\cimv2 is treated as root\WMI here, which offers only
    // WmiMonitorBrightness.
    if (!sim::equalsNoCase(className, L"WmiMonitorBrightness"))
        return WBEM_E_INVALID_CLASS;
    std::vector<WmiObject*> objects = monitorBrightnessObjects();
    // Without a panel whose brightness Windows controls, the class's provider declines.
    const HRESULT failure = objects.empty() ? static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED) : S_OK;
    // Without WBEM_FLAG_RETURN_IMMEDIATELY the call fails at once. With it, as a semisynchronous
    // call, an enumerator is returned and the failure waits for its first Next.
    if (FAILED(failure) && !(flags & WBEM_FLAG_RETURN_IMMEDIATELY))
        return failure;
    *ppEnum = new WmiEnumerator(std::move(objects), failure);
    return WBEM_S_NO_ERROR;
}

HRESULT STDMETHODCALLTYPE WmiServices::ExecQuery(const BSTR strQueryLanguage, const BSTR strQuery, LONG lFlags,
                                                 IWbemContext*, IEnumWbemClassObject** ppEnum)
{
    if (!ppEnum || !strQueryLanguage || !strQuery)
        return WBEM_E_INVALID_PARAMETER;
    *ppEnum = nullptr;
    if (!sim::equalsNoCase(strQueryLanguage, L"WQL"))
        return WBEM_E_INVALID_QUERY_TYPE;
    const std::wstring className = queriedClass(strQuery);
    if (className.empty())
        return WBEM_E_INVALID_QUERY;
    return enumerate(className, lFlags, ppEnum);
}

HRESULT STDMETHODCALLTYPE WmiServices::CreateInstanceEnum(const BSTR strFilter, LONG lFlags, IWbemContext*,
                                                          IEnumWbemClassObject** ppEnum)
{
    if (!ppEnum || !strFilter)
        return WBEM_E_INVALID_PARAMETER;
    *ppEnum = nullptr;
    // The filter is taken as a bare class name and compared without case.
    return enumerate(strFilter, lFlags, ppEnum);
}

} // namespace win32::wmi
