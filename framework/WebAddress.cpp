#include "WebAddress.h"

#include <cwctype>

namespace VMK {
namespace {

bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t index = 0; index < prefix.size(); ++index)
        if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[index]))) != prefix[index])
            return false;
    return true;
}

} // namespace

bool IsWebAddress(std::wstring_view address)
{
    std::wstring_view rest;
    if (startsWithNoCase(address, L"http://"))
        rest = address.substr(7);
    else if (startsWithNoCase(address, L"https://"))
        rest = address.substr(8);
    else
        return false;
    // A host must follow; "http:///x" or "http://" alone name none.
    if (rest.empty() || rest.front() == L'/' || rest.front() == L'\\')
        return false;
    // Blanks and control characters end an address where a shell would split it.
    for (const wchar_t character : address)
        if (character <= L' ' || character == 0x7F)
            return false;
    return true;
}

} // namespace VMK
