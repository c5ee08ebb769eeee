#pragma once
// The hidden main window as far as the displays plug-in meets it, on a thread of its own: it
// turns WM_DISPLAYCHANGE, WM_HOTKEY and WM_TIMER into system events 1, 18 and 16 of the product
// set (the last runs the product's timers), records
// what it receives, and runs work on its thread as the program's main thread would (hotkeys
// belong to the thread of the window they are registered on). StandInApp names it as the
// application's hidden window.
#include "support/StandInApp.h"

#include <IProduct.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <windows.h>

#include <functional>
#include <mutex>
#include <vector>

namespace test {

// Something that reached the stand-in of the hidden main window.
struct Received {
    UINT message;
    WPARAM wParam;
    ULONGLONG atMs;
};

class StandInHiddenWindow {
public:
    StandInHiddenWindow()
    {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &StandInHiddenWindow::threadMain, this, 0, nullptr);
        WaitForSingleObject(ready_, INFINITE);
    }
    ~StandInHiddenWindow()
    {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }

    HWND window() const { return window_; }
    // Once it returns, no event is being passed to the product set before.
    void setProduct(VMK::IProduct* product)
    {
        std::lock_guard lock(deliveryMutex_);
        product_ = product;
    }
    std::vector<Received> received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Runs `work` on the window's thread and returns once it ran.
    void run(const std::function<void()>& work)
    {
        SendMessageW(window_, kRunMessage, 0, reinterpret_cast<LPARAM>(&work));
    }

private:
    static constexpr UINT kRunMessage = WM_APP + 0x100;
    static constexpr const wchar_t* kWindowClass = L"MonovueDisplaysHiddenWindow";

    static DWORD WINAPI threadMain(void* parameter)
    {
        auto* self = static_cast<StandInHiddenWindow*>(parameter);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &StandInHiddenWindow::windowProc;
        windowClass.lpszClassName = kWindowClass;
        RegisterClassW(&windowClass);
        self->window_ = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                        nullptr);
        SetWindowLongPtrW(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        SetEvent(self->ready_);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        return 0;
    }

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<StandInHiddenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == kRunMessage) {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 0;
        }
        if (self && (message == WM_DISPLAYCHANGE || message == WM_COMMAND || message == WM_HOTKEY)) {
            {
                std::lock_guard lock(self->mutex_);
                self->received_.push_back(Received{message, wParam, GetTickCount64()});
            }
            std::lock_guard delivery(self->deliveryMutex_);
            if (message != WM_COMMAND && self->product_) {
                VMK::WmNotificationArgs args(message, wParam, lParam);
                self->product_->fireSystemEvent(message == WM_HOTKEY ? VMK::kHotkey : VMK::kDisplayChanged, &args);
            }
            return 0;
        }
        if (self && message == WM_TIMER) {
            std::lock_guard delivery(self->deliveryMutex_);
            if (self->product_) {
                VMK::WmNotificationArgs args(message, wParam, lParam);
                self->product_->fireSystemEvent(VMK::kTimer, &args);
            }
            return 0;
        }
        if (message == WM_CLOSE) {
            DestroyWindow(window);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    HWND window_ = nullptr;
    // Held while an event is passed on, so that the product can go safely.
    std::mutex deliveryMutex_;
    VMK::IProduct* product_ = nullptr;
    std::mutex mutex_;
    std::vector<Received> received_;
};

} // namespace test
