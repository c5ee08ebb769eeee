#pragma once
// While cookie changes wait for their file, a timer posts their save to the product's worker
// again and again, so that they reach the file soon after it is free without waiting for
// another change.
#include <windows.h>

namespace VMK {

constexpr UINT kCookieSaveRetryMs = 3000;

// Starts the timer unless it runs; nothing without a running product.
void retryCookieSave();
// The file holds every change.
void stopCookieSaveRetry();

} // namespace VMK
