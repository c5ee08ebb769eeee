#pragma once
// The process's DDC back ends. The DDC/CI plug-in creates them, may replace them while it runs,
// and deletes them; everyone else only uses them. The current back end serves every display,
// except a display that its DDC/CI reaches only through the display SDK: the SDK's back end
// serves that one, and the others keep theirs. Null while none exists.
#include "ISdkAPI.h"

namespace VMK {

ISdkAPI* currentSdkApi() noexcept;
// Makes `api` the process's back end (null: none) and returns the one before, which the
// caller then owns.
ISdkAPI* setCurrentSdkApi(ISdkAPI* api) noexcept;

// The display SDK's back end beside the current one, for the displays routed to it; null while
// none is needed.
ISdkAPI* nativeSdkApi() noexcept;
// Makes `api` that back end and returns the one before, which the caller then owns.
ISdkAPI* setNativeSdkApi(ISdkAPI* api) noexcept;
// Routes a display to the display SDK's back end (true) or back to the current one.
void routeToNativeSdkApi(int display, bool native);
bool isRoutedToNativeSdkApi(int display);
// The back end that serves the display: the SDK's when the display is routed there and it
// exists, else the current one.
ISdkAPI* sdkApiFor(int display);

} // namespace VMK
