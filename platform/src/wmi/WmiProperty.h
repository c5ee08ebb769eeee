#pragma once
// One property of a WMI object, with the type WMI reports for it.
#include <wbemidl.h>

#include <string>
#include <variant>

namespace win32::wmi {

struct WmiProperty {
    std::wstring name;
    CIMTYPE type;
    std::variant<std::wstring, LONG, BYTE, bool> value;

    // Fills an empty VARIANT the way WMI does: strings as BSTR, uint8 as VT_UI1, 32-bit
    // integers as VT_I4, booleans as VT_BOOL.
    HRESULT toVariant(VARIANT* out) const;
};

} // namespace win32::wmi
