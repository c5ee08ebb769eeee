#pragma once
// The companion-service client as its callers see it (cast from plug-in 13). Window operations
// go through the service while its marker window exists and are made locally otherwise; they
// answer the local call's result or the service's. A value an operation hands back comes from
// the reply only when the service answered; otherwise the output keeps its value.
#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

namespace VMK {

// One item of the list request.
using ServiceItem = std::array<uint8_t, 16>;

class IVMKService {
public:
    virtual ~IVMKService() = default;
    // Generic command 3: three 8-bit texts (300, 100 and 100 bytes).
    virtual bool sendTexts3(const wchar_t* first, const wchar_t* second, const wchar_t* third) = 0;
    // Generic command 15: one 8-bit text of at most 200 bytes.
    virtual bool sendTextCommand(const wchar_t* text) = 0;
    // Generic command 12: as command 3.
    virtual bool sendTexts12(const wchar_t* first, const wchar_t* second, const wchar_t* third) = 0;
    // The key's state as GetAsyncKeyState answers it.
    virtual bool getAsyncKeyState(int virtualKey, short& state) = 0;
    // WM_NCHITTEST's answer for the cursor's position, or for the point.
    virtual bool hitTestAtCursor(HWND window, int& hit) = 0;
    virtual bool hitTest(HWND window, int x, int y, int& hit) = 0;
    virtual bool postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) = 0;
    virtual bool setWindowPlacement(HWND window, const WINDOWPLACEMENT& placement) = 0;
    // Restores a minimised window, else brings it to the top.
    virtual bool restoreWindow(HWND window) = 0;
    virtual bool setTopmost(HWND window, bool on) = 0;
    virtual bool showWindow(HWND window, int command) = 0;
    virtual bool sendPair15(int first, int second) = 0;
    virtual bool queryPair25(int (&pair)[2]) = 0;
    virtual bool sendValue16(short value) = 0;
    virtual bool sendValue17(int value) = 0;
    virtual bool sendCommand18() = 0;
    virtual bool sendTriple19(int first, int second, int third) = 0;
    // At most eight items go; the rest are left out.
    virtual bool sendItemList(const std::vector<ServiceItem>& items) = 0;
    virtual bool restartInput(int keyboard, int mouse) = 0;
    // Whether the service can be opened; asked of the service control manager once per process.
    virtual bool isServiceInstalled() = 0;
    // Whether the service's marker window exists.
    virtual bool isHelperWindowPresent() = 0;
    // Command 12: a wide text of at most 200 characters.
    virtual bool genCertificate(const wchar_t* text) = 0;
    virtual bool sendFlag13(uint8_t flag) = 0;
    virtual bool sendFlag14(uint8_t flag) = 0;
    virtual bool sendFlag20(uint8_t flag) = 0;
    virtual bool sendFlag21(uint8_t flag) = 0;
    virtual bool sendFlag22(uint8_t flag) = 0;
    virtual bool sendFlag23(uint8_t flag) = 0;
    virtual bool sendFlag24(uint8_t flag) = 0;
    virtual bool sendRect26(int value, const RECT& rect) = 0;
    virtual bool sendRect27(const RECT& rect) = 0;
    virtual bool sendValues28(int a, int b, int c, int d, int e) = 0;
    virtual bool sendPair29(int a, int b) = 0;
    virtual bool sendValues30(int a, int b, int c, int d) = 0;
    virtual bool sendFlag31(uint8_t flag) = 0;
};

} // namespace VMK
