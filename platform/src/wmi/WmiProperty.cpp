/*
 * Converts a property's value to the VARIANT that a WMI Get hands back, choosing the variant type
 * from the alternative the value holds.
 */
#include "wmi/WmiProperty.h"

namespace win32::wmi {

HRESULT WmiProperty::toVariant(VARIANT* out) const
{
    // The VARIANT is initialized first, so a failed string allocation leaves it VT_EMPTY with
    // nothing to free.
    VariantInit(out);
    if (const auto* text = std::get_if<std::wstring>(&value)) {
        out->bstrVal = SysAllocStringLen(text->c_str(), static_cast<UINT>(text->size()));
        if (!out->bstrVal)
            return E_OUTOFMEMORY;
        out->vt = VT_BSTR;
    } else if (const auto* number = std::get_if<LONG>(&value)) {
        out->vt = VT_I4;
        out->lVal = *number;
    } else if (const auto* byte = std::get_if<BYTE>(&value)) {
        out->vt = VT_UI1;
        out->bVal = *byte;
    } else if (std::holds_alternative<std::monostate>(value)) {
        out->vt = VT_NULL;
    } else {
        // Every other alternative has been tested by this point, so the value holds a bool here.
        out->vt = VT_BOOL;
        out->boolVal = std::get<bool>(value) ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

} // namespace win32::wmi
