#pragma once
// The process's one DDC back end. The DDC/CI plug-in creates it, may replace it by another
// back end while it runs, and deletes it; everyone else only uses it. Null while none exists.
#include "ISdkAPI.h"

namespace VMK {

ISdkAPI* currentSdkApi() noexcept;
// Makes `api` the process's back end (null: none) and returns the one before, which the
// caller then owns.
ISdkAPI* setCurrentSdkApi(ISdkAPI* api) noexcept;

} // namespace VMK
