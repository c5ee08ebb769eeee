#include "WebLink.h"

#include "DebugPrint.h"
#include "WebAddress.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

namespace VMK {

bool OpenWebLink(const std::wstring& address)
{
    // The address starts with a value of the registry; the shell would start a program or open
    // a file just as willingly as a page.
    if (!IsWebAddress(address)) {
        DebugPrint(L"[OpenWebLink] not an http or https address, not opened: %s\n", address.c_str());
        return false;
    }
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, L".", SW_SHOWNORMAL);
    // Values above 32 mean success.
    const auto code = reinterpret_cast<intptr_t>(result);
    if (code <= 32) {
        DebugPrint(L"[OpenWebLink] ShellExecute failed: %d\n", static_cast<int>(code));
        return false;
    }
    return true;
}

} // namespace VMK
