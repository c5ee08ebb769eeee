#pragma once
// Stand-ins for what later parts of the SDK provide: a display with a fixed family, cache
// index and source name, and a driver of a given family that finds nothing by itself.
#include <Driver.h>
#include <SdkDisplayInterface.h>

#include <cstdio>
#include <memory>
#include <string>

namespace test {

class FakeDisplay : public VMKSDK::IDisplay {
public:
    FakeDisplay(int driverType, int index = 0, std::string deviceName = {})
        : driverType_(driverType), index_(index), deviceName_(std::move(deviceName))
    {
    }
    int GetDisplayIndex() override { return index_; }
    int GetDriverType() override { return driverType_; }
    BOOL GetDeviceName(char* buffer, int length) override
    {
        if (deviceName_.empty() || !buffer || length <= 0)
            return FALSE;
        std::snprintf(buffer, length, "%s", deviceName_.c_str());
        return TRUE;
    }

private:
    int driverType_;
    int index_;
    std::string deviceName_;
};

inline std::shared_ptr<FakeDisplay> fakeDisplay(int driverType, int index = 0, std::string deviceName = {})
{
    return std::make_shared<FakeDisplay>(driverType, index, std::move(deviceName));
}

class FakeDriver : public CDriver {
public:
    explicit FakeDriver(int driverType) : driverType_(driverType)
    {
        SetApiCode(kApiAmdOrGeneric);
        SetApiName("Fake API");
    }
    bool LoadLib() override { return true; }
    bool UnloadLib() override { return true; }
    bool GetCardInfo(int, sCardInfo*) override { return false; }
    bool GetEdid(VMKSDK::IDisplay*, unsigned char*, int*) override { return false; }
    int GetDriverInfo(sDriverInfo* info) override
    {
        info->ApiCode = GetApiCode();
        return 1;
    }
    int GetDriverType() override { return driverType_; }

private:
    int driverType_;
};

} // namespace test
