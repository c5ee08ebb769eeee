/*
 * Keeps the application name and the two registry key paths built from it in fixed process-wide
 * buffers. SetName rewrites all three, and the getters hand out those buffers.
 */
#include "SdkApplication.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kKeyCapacity = 400;

char g_applicationName[kMaxApplicationNameLength + 1] = {};
char g_sdkKey[kKeyCapacity] = {};
char g_applicationKey[kKeyCapacity] = {};

} // namespace

namespace SdkApplication {

void SetName(const char* name)
{
    // snprintf cuts the name to kMaxApplicationNameLength characters, and a null name becomes
    // empty.
    std::snprintf(g_applicationName, sizeof g_applicationName, "%s", name ? name : "");
    std::snprintf(g_sdkKey, sizeof g_sdkKey, "%s", kSdkRegistryKey);
    // Example: name "Foo" gives "Software\\Vellmark\\SDK\\Foo".
    std::snprintf(g_applicationKey, sizeof g_applicationKey, "%s\\%s", kSdkRegistryKey, g_applicationName);
}

const char* Name()
{
    return g_applicationName;
}

const char* SdkKey()
{
    return g_sdkKey;
}

const char* ApplicationKey()
{
    return g_applicationKey;
}

} // namespace SdkApplication
