#pragma once
// Every operation of the displays plug-in's interface answering "no such display", for stand-ins
// that override only the operations their tests use.
#include <IDisplay.h>

namespace test {

class DisplayDefaults : public VMK::IDisplay {
public:
    int getDisplayIndex(DWORD) override { return 1; }
    DWORD resolveDisplay(DWORD display) override { return display; }
    int getScreenIndex(DWORD) override { return 1; }
    DWORD getScreenId(int) override { return 0; }
    DWORD findByUid(const std::wstring&, bool) override { return 0; }
    DWORD findByModelSerial(const std::wstring&, const std::wstring&, bool) override { return 0; }
    void getUid(const VMK::DisplayInfo&, std::wstring&) override {}
    DWORD getCurrentDisplay() override { return 0; }
    DWORD setCurrentDisplay(DWORD display) override { return display; }
    bool getDisplayInfo(DWORD, VMK::DisplayInfo&) override { return false; }
    bool getDisplayInfos(bool, std::list<VMK::DisplayInfo>&) override { return false; }
    bool getActiveDisplayInfos(std::list<VMK::DisplayInfo>&) override { return false; }
    bool getEdid(DWORD, BYTE*, DWORD) override { return false; }
    DWORD findByEdid(const BYTE*, DWORD) override { return 0; }
    DWORD setCurrentScreen(DWORD display) override { return display; }
    DWORD getCurrentScreen() override { return 0; }
    bool getScreenInfo(int, VMK::DisplayInfo&) override { return false; }
    bool getScreenInfos(std::list<VMK::DisplayInfo>&) override { return false; }
    bool setNativeResolution(DWORD) override { return false; }
    void identify() override {}
    bool reEnumerate() override { return false; }
    void reEnumerateLater() override {}
    bool post(std::shared_ptr<VMK::IVMKJob>*, std::shared_ptr<VMK::WorkOperation>*) override { return false; }
    bool getAllDisplayInfos(std::list<VMK::DisplayInfo>&) override { return false; }
    bool setBackendKey(DWORD, std::int32_t, std::int32_t) override { return false; }
    bool getBackendKey(DWORD, std::int32_t[2]) override { return false; }
};

} // namespace test
