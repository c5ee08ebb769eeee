#pragma once
// The user-hive value "HWND" under the product key: the hidden window's handle while the
// program runs, 0 after it ended.
#include <windows.h>

namespace VMK {

class StoredWindowHandle {
public:
    // Handles are kept in 32 bits, as Windows guarantees they fit.
    static bool store(HWND window);
    static bool clear();
    // The stored handle; null when the value is absent or 0.
    static HWND read();
};

} // namespace VMK
