/*
 * Builds the registry key path that holds a monitor's capabilities string. The path is the SDK
 * root key, followed by the PnP id and then the monitor name, and each of the two texts becomes
 * one safe component.
 */
#include "SdkCapabilitiesKey.h"

#include <PathComponent.h>
#include <SdkApplication.h>

#include <algorithm>

namespace VMK {

namespace {

// An 8-bit EDID text as one key component; each byte stays one character.
std::string safeComponent(const char* text)
{
    const std::string bytes = text ? text : "";
    std::wstring wide(bytes.size(), L'\0');
    // Each byte is widened by its unsigned value, so a byte above 0x7F stays one character instead
    // of turning negative. The narrowing below casts each character back to char.
    std::transform(bytes.begin(), bytes.end(), wide.begin(),
                   [](char c) { return static_cast<wchar_t>(static_cast<unsigned char>(c)); });
    const std::wstring safe = safePathComponent(wide);
    std::string narrow(safe.size(), '\0');
    std::transform(safe.begin(), safe.end(), narrow.begin(), [](wchar_t c) { return static_cast<char>(c); });
    return narrow;
}

} // namespace

std::string sdkCapabilitiesKeyPath(const char* pnpId, const char* monitorName)
{
    std::string path = kSdkRegistryKey;
    for (const char* text : {pnpId, monitorName}) {
        const std::string component = safeComponent(text);
        // A text that is null or comes out empty adds nothing, so the path never has an empty key
        // level.
        if (!component.empty())
            path += "\\" + component;
    }
    return path;
}

} // namespace VMK
