#pragma once
// An SDK display whose answers a test sets (its family, EDID, texts, capabilities with the
// length it reports, a reply to reads), and a driver that lists such displays when the display
// system loads it, so that the SDK back end can be run over them.
#include <Display.h>
#include <DisplayKey.h>
#include <Driver.h>

#include <memory>
#include <string>
#include <vector>

namespace test {

class ScriptedSdkDisplay : public CDisplay {
public:
    explicit ScriptedSdkDisplay(int driverType, std::vector<unsigned char> edid = {})
        : driverType_(driverType), edid(std::move(edid))
    {
    }

    int GetDriverType() override { return driverType_; }
    BOOL GetEdid(unsigned char* buffer, int* size) override;
    BOOL GetPnPId(char* text) override;
    BOOL GetMonitorName(char* text) override;
    // Copies what fits of `capabilities` and reports `reportedLength` (its size when negative).
    BOOL GetCapString(char* buffer, int* length) override;
    // Keeps what the caller handed in (its length's worth) and answers `reply`.
    BOOL GetData(unsigned char* buffer, int* length) override;

    std::vector<unsigned char> edid;
    std::string pnpId = "TST0001";
    std::string monitorName;
    std::string capabilities;
    int reportedLength = -1;
    std::vector<unsigned char> reply;
    std::vector<unsigned char> handedIn;

private:
    int driverType_;
};

class ScriptedSdkDriver : public CDriver {
public:
    ScriptedSdkDriver() { SetApiName("Scripted API"); }

    // Listed on ports 1, 2, ... in this order.
    std::vector<std::shared_ptr<ScriptedSdkDisplay>> displays;

    bool LoadLib() override;
    bool UnloadLib() override { return true; }
    bool GetCardInfo(int, sCardInfo*) override { return false; }
    bool GetEdid(VMKSDK::IDisplay*, unsigned char*, int*) override { return false; }
    int GetDriverInfo(sDriverInfo*) override { return 1; }
    int GetDriverType() override { return kDriverGeneric; }
};

} // namespace test
