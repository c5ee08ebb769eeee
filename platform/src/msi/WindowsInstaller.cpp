// Msi.dll: the targets of advertised shortcuts, from the shortcut's Darwin descriptor and the
// machine's installed components.
#include <msi.h>
#include <windows.h>

#include "shell/ShellItems.h"

#include <sim/Machine.h>
#include <sim/WindowsInstaller.h>

#include <cwchar>

namespace {

// Length in characters of a braced GUID, without its terminator, so the output buffers here take
// one more character.
constexpr size_t kGuidLength = MAX_GUID_CHARS;

bool isGuidText(const std::wstring& text)
{
    // Checks only the length and the braces, not the hex digits inside.
    return text.size() == kGuidLength && text.front() == L'{' && text.back() == L'}';
}

// A null output skips the field. A nonempty string longer than capacity − 1 is cut to fit, and the
// terminator is always written.
void copyField(const std::wstring& text, LPWSTR out, size_t capacity)
{
    if (!out)
        return;
    const size_t copied = std::min(text.size(), capacity - 1);
    std::wmemcpy(out, text.c_str(), copied);
    out[copied] = 0;
}

} // namespace

UINT WINAPI MsiGetShortcutTargetW(LPCWSTR shortcutPath, LPWSTR productCode, LPWSTR featureId, LPWSTR componentCode)
{
    if (!shortcutPath)
        return ERROR_INVALID_PARAMETER;
    bool exists = false;
    const auto link = win32::shell::readShellLinkFile(shortcutPath, exists);
    if (!link || link->darwinDescriptor.empty())
        return ERROR_FUNCTION_FAILED;
    // "{product}feature>{component}"
    const std::wstring& descriptor = link->darwinDescriptor;
    const size_t separator = descriptor.rfind(L'>');
    // rfind takes the last '>', so a '>' inside the feature stays part of the feature. The
    // separator may not fall inside the product GUID.
    if (separator == std::wstring::npos || separator < kGuidLength)
        return ERROR_FUNCTION_FAILED;
    const std::wstring product = descriptor.substr(0, kGuidLength);
    // With a 38-character product and feature "Main", the separator sits at index 42 and the
    // feature is substr(38, 4). A separator at 38 gives an empty feature, which is accepted.
    const std::wstring feature = descriptor.substr(kGuidLength, separator - kGuidLength);
    const std::wstring component = descriptor.substr(separator + 1);
    if (!isGuidText(product) || !isGuidText(component) || feature.size() > MAX_FEATURE_CHARS)
        return ERROR_FUNCTION_FAILED;
    copyField(product, productCode, kGuidLength + 1);
    copyField(feature, featureId, MAX_FEATURE_CHARS + 1);
    copyField(component, componentCode, kGuidLength + 1);
    return ERROR_SUCCESS;
}

UINT WINAPI MsiProvideComponentW(LPCWSTR product, LPCWSTR feature, LPCWSTR component, DWORD, LPWSTR pathBuffer,
                                 LPDWORD pathBufferSize)
{
    if (!product || !feature || !component || (pathBuffer && !pathBufferSize))
        return ERROR_INVALID_PARAMETER;
    const auto path = sim::Machine::current().component<sim::WindowsInstaller>().provide(product, feature, component);
    if (!path)
        return ERROR_UNKNOWN_COMPONENT;
    // Sizes count characters without the terminator. With no buffer, the call only reports the
    // length.
    if (!pathBuffer) {
        if (pathBufferSize)
            *pathBufferSize = static_cast<DWORD>(path->size());
        return ERROR_SUCCESS;
    }
    // A 20-character path needs *pathBufferSize ≥ 21. On a shortage the size is set to 20 and
    // ERROR_MORE_DATA is returned.
    if (*pathBufferSize < path->size() + 1) {
        *pathBufferSize = static_cast<DWORD>(path->size());
        return ERROR_MORE_DATA;
    }
    std::wmemcpy(pathBuffer, path->c_str(), path->size() + 1);
    *pathBufferSize = static_cast<DWORD>(path->size());
    return ERROR_SUCCESS;
}
