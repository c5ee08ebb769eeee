#pragma once
// One property of a WMI object, with the type WMI reports for it.
#include <wbemidl.h>

#include <string>
#include <variant>

namespace win32::wmi {

struct WmiProperty {
    std::wstring name;
    CIMTYPE type;
    // monostate: the property exists but holds no value (VT_NULL), as WMI answers for a
    // property the provider could not fill.
    std::variant<std::wstring, LONG, BYTE, bool, std::monostate> value;

    // Fills an empty VARIANT the way WMI does: strings as BSTR, uint8 as VT_UI1, 32-bit
    // integers (uint16 too) as VT_I4, booleans as VT_BOOL, a missing value as VT_NULL.
    HRESULT toVariant(VARIANT* out) const;
};

} // namespace win32::wmi
