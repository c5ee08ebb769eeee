#include "CurrentSdkApi.h"

#include <atomic>

namespace VMK {

namespace {

std::atomic<ISdkAPI*> g_sdkApi{nullptr};

} // namespace

ISdkAPI* currentSdkApi() noexcept
{
    return g_sdkApi.load();
}

ISdkAPI* setCurrentSdkApi(ISdkAPI* api) noexcept
{
    return g_sdkApi.exchange(api);
}

} // namespace VMK
