/*
 * Holds the two process-wide back-end pointers in atomics and a lock-guarded set of displays
 * routed to the native one, and sdkApiFor combines them per display. Setting the native back end
 * to null also drops every route.
 */
#include "CurrentSdkApi.h"

#include <MapLock.h>

#include <atomic>
#include <set>

namespace VMK {

namespace {

std::atomic<ISdkAPI*> g_sdkApi{nullptr};
std::atomic<ISdkAPI*> g_nativeSdkApi{nullptr};
MapLock g_routeLock;
std::set<int> g_routedToNative; // guarded by g_routeLock

} // namespace

ISdkAPI* currentSdkApi() noexcept
{
    return g_sdkApi.load();
}

ISdkAPI* setCurrentSdkApi(ISdkAPI* api) noexcept
{
    return g_sdkApi.exchange(api);
}

ISdkAPI* nativeSdkApi() noexcept
{
    return g_nativeSdkApi.load();
}

ISdkAPI* setNativeSdkApi(ISdkAPI* api) noexcept
{
    if (api == nullptr) {
        // Routes to a back end that is gone would send a later one's displays there.
        MapLock::Guard guard(g_routeLock);
        g_routedToNative.clear();
    }
    return g_nativeSdkApi.exchange(api);
}

void routeToNativeSdkApi(int display, bool native)
{
    MapLock::Guard guard(g_routeLock);
    if (native)
        g_routedToNative.insert(display);
    else
        g_routedToNative.erase(display);
}

bool isRoutedToNativeSdkApi(int display)
{
    MapLock::Guard guard(g_routeLock);
    return g_routedToNative.count(display) > 0;
}

ISdkAPI* sdkApiFor(int display)
{
    // The native pointer is loaded once into a local, so the value checked is the value returned;
    // a routed display falls back to the current back end while no native one exists.
    if (ISdkAPI* native = nativeSdkApi(); native != nullptr && isRoutedToNativeSdkApi(display))
        return native;
    return currentSdkApi();
}

} // namespace VMK
