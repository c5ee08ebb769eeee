#pragma once
// The application as far as the product asks it: the hidden main window, and a count of the
// times the product asked to be torn down.
#include <IApp.h>

#include <windows.h>

#include <atomic>

namespace test {

class StandInApp : public VMK::IApp {
public:
    explicit StandInApp(HWND hidden = nullptr) : hidden(hidden) {}
    void destroyProduct() override { ++destroyed; }
    bool getValue(int which, INT_PTR* value) override
    {
        if (which != kHiddenWindow)
            return false;
        *value = reinterpret_cast<INT_PTR>(hidden);
        return true;
    }
    bool showBalloon(const wchar_t*, const wchar_t*, UINT) override { return false; }
    void createProduct() override {}

    HWND hidden = nullptr;
    std::atomic<int> destroyed{0};
};

} // namespace test
