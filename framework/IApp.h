#pragma once
// The application object as the product and the plug-ins see it: the hidden main window, the
// product's creation and destruction, tray balloons.
#include <windows.h>

namespace VMK {

class IApp {
public:
    // Values of getValue().
    static constexpr int kHiddenWindow = 1;
    static constexpr int kReserved = 2;

    virtual ~IApp() = default;
    // Stops and deletes the product when one exists.
    virtual void destroyProduct() = 0;
    // 1: the hidden main window's handle; 2: 0. False for anything else.
    virtual bool getValue(int which, INT_PTR* value) = 0;
    // Queues a balloon of the tray icon; always false.
    virtual bool showBalloon(const wchar_t* title, const wchar_t* text, UINT timeoutMs) = 0;
    // Creates and starts the product when none exists.
    virtual void createProduct() = 0;
};

} // namespace VMK
