#pragma once
// The desktop partition's interface with every operation answering "nothing here", for
// stand-ins that override only what their tests use.
#include <IDesktopPartition.h>

namespace test {

class PartitionDefaults : public VMK::IDesktopPartition {
public:
    int getLayout(int) override { return kNoLayout; }
    int setLayout(int, int layout) override { return layout; }
    void getZones(int, VMK::ZoneList&) override {}
    bool getCustomZonesAt(int, VMK::ZoneList&, int) override { return false; }
    bool getCustomZones(int, VMK::ZoneList&) override { return false; }
    bool setCustomZonesAt(int, const VMK::ZoneList&, int) override { return false; }
    VMK::SaveAnswer setCustomZones(int, const VMK::ZoneList&) override
    {
        return VMK::SaveAnswer::refused(ERROR_NOT_SUPPORTED);
    }
    bool getFactoryZones(int, VMK::ZoneList&) override { return false; }
    void showGrids() override {}
    void editGridsOn(int, int) override {}
    void editGrids(int) override {}
    bool isEnabledFor(int) override { return false; }
    bool setEnabledFor(int, bool) override { return false; }
    bool isEnabled() override { return false; }
    void setEnabled(bool) override {}
    void reloadLayouts() override {}
    bool storeLayout(int, int) override { return false; }
    unsigned getFeatureFlags2(int, int) override { return 0; }
    unsigned getFeatureFlags(int) override { return 0; }
    void snapWindow(int, int, int, HWND, int) override {}
    void snapWindowToZone(int, int, int, HWND, int) override {}
    bool handleCommand(UINT, WPARAM, LPARAM, LRESULT*) override { return false; }
    bool postJob(std::shared_ptr<VMK::IVMKJob>*, std::shared_ptr<VMK::WorkOperation>*, int) override { return false; }
    bool postJob2(std::shared_ptr<VMK::IVMKJob>*, std::shared_ptr<VMK::WorkOperation>*, int) override { return false; }
    int customIndex(int) override { return 0; }
    int customLayoutId() override { return kCustomLayout; }
    bool isCustomLayout(int) override { return false; }
    bool isPartitionableWindow(HWND) override { return false; }
};

} // namespace test
