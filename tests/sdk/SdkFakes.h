#pragma once
// Stand-ins for what later parts of the SDK provide: a display of a given family with a cache
// index and source name, and a driver of a given family that finds nothing by itself.
#include <Display.h>
#include <Driver.h>

#include <cstdio>
#include <memory>
#include <string>

namespace test {

class FakeDisplay : public CDisplay {
public:
    FakeDisplay(int driverType, int index = 0, std::string deviceName = {}) : driverType_(driverType)
    {
        SetDisplayIndex(index);
        if (!deviceName.empty())
            SetDeviceName(deviceName.c_str());
    }
    int GetDriverType() override { return driverType_; }

private:
    int driverType_;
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
