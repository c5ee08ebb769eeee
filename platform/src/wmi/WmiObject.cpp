/*
 * Builds a WMI instance from its property list and answers Get by searching that list in order,
 * ignoring case.
 */
#include "wmi/WmiObject.h"

#include <sim/Text.h>

namespace win32::wmi {

WmiObject::WmiObject(std::wstring className, std::vector<WmiProperty> properties)
    : ComObject(IID_IWbemClassObject), properties_(std::move(properties))
{
    // __CLASS goes last, so a property of the same name passed by the caller would be found first.
    properties_.push_back({L"__CLASS", CIM_STRING, std::move(className)});
}

HRESULT STDMETHODCALLTYPE WmiObject::Get(LPCWSTR wszName, LONG, VARIANT* pVal, CIMTYPE* pType, LONG* plFlavor)
{
    if (!wszName)
        return WBEM_E_INVALID_PARAMETER;
    for (const WmiProperty& property : properties_) {
        if (!sim::equalsNoCase(property.name, wszName))
            continue;
        // The value is converted before the type and flavor are written, so a failed conversion
        // leaves pType and plFlavor untouched.
        if (pVal)
            if (const HRESULT result = property.toVariant(pVal); FAILED(result))
                return result;
        if (pType)
            *pType = property.type;
        if (plFlavor)
            *plFlavor = 0; // a property of the instance itself
        return WBEM_S_NO_ERROR;
    }
    return WBEM_E_NOT_FOUND;
}

} // namespace win32::wmi
