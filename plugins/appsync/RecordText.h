#pragma once
// Text in and out of the records' fixed text fields.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace VMK {

// Copies at most capacity - 1 characters and a terminator into the field.
template <size_t N>
void SetRecordText(WCHAR (&field)[N], const std::wstring& text)
{
    const size_t count = std::min(text.size(), N - 1);
    std::wmemcpy(field, text.data(), count);
    std::wmemset(field + count, 0, N - count);
}

// The field's text up to its terminator, never past the field.
template <size_t N>
std::wstring RecordText(const WCHAR (&field)[N])
{
    return std::wstring(field, std::find(field, field + N, L'\0'));
}

} // namespace VMK
