#pragma once
// Every operation of the companion-service client answering "not done", for stand-ins that
// override only the operations their tests use.
#include <IVMKService.h>

namespace test {

class ServiceDefaults : public VMK::IVMKService {
public:
    bool sendTexts3(const wchar_t*, const wchar_t*, const wchar_t*) override { return false; }
    bool sendTextCommand(const wchar_t*) override { return false; }
    bool sendTexts12(const wchar_t*, const wchar_t*, const wchar_t*) override { return false; }
    bool getAsyncKeyState(int, short&) override { return false; }
    bool hitTestAtCursor(HWND, int&) override { return false; }
    bool hitTest(HWND, int, int, int&) override { return false; }
    bool postMessage(HWND, UINT, WPARAM, LPARAM) override { return false; }
    bool setWindowPos(HWND, HWND, int, int, int, int, UINT) override { return false; }
    bool setWindowPlacement(HWND, const WINDOWPLACEMENT&) override { return false; }
    bool restoreWindow(HWND) override { return false; }
    bool setTopmost(HWND, bool) override { return false; }
    bool showWindow(HWND, int) override { return false; }
    bool sendPair15(int, int) override { return false; }
    bool queryPair25(int (&)[2]) override { return false; }
    bool sendValue16(short) override { return false; }
    bool sendValue17(int) override { return false; }
    bool sendCommand18() override { return false; }
    bool sendTriple19(int, int, int) override { return false; }
    bool sendItemList(const std::vector<VMK::ServiceItem>&) override { return false; }
    bool restartInput(int, int) override { return false; }
    bool isServiceInstalled() override { return false; }
    bool isHelperWindowPresent() override { return false; }
    bool genCertificate(const wchar_t*) override { return false; }
    bool sendFlag13(uint8_t) override { return false; }
    bool sendFlag14(uint8_t) override { return false; }
    bool sendFlag20(uint8_t) override { return false; }
    bool sendFlag21(uint8_t) override { return false; }
    bool sendFlag22(uint8_t) override { return false; }
    bool sendFlag23(uint8_t) override { return false; }
    bool sendFlag24(uint8_t) override { return false; }
    bool sendRect26(int, const RECT&) override { return false; }
    bool sendRect27(const RECT&) override { return false; }
    bool sendValues28(int, int, int, int, int) override { return false; }
    bool sendPair29(int, int) override { return false; }
    bool sendValues30(int, int, int, int) override { return false; }
    bool sendFlag31(uint8_t) override { return false; }
};

} // namespace test
