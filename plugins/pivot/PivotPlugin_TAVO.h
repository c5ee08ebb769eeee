#pragma once
// The brand's pivot plug-in: its own monitors report brand orientation codes in VCP 0xAA
// (240..243) and are turned at the first poll that sees a new code; monitors reporting the
// MCCS values 1..4 are not turned. Polling always runs.
#include "IPivot2.h"
#include "PivotPlugin.h"

namespace VMK {

class PivotPlugin_TAVO : public PivotPlugin, public IPivot2 {
public:
    // The pause between announcing a rotation and making it.
    static constexpr DWORD kRotationNoticeMs = 200;

    explicit PivotPlugin_TAVO(IProduct* product) : PivotPlugin(product) {}

    // The cached VCP 0xAA value, unconverted.
    int readMonitorOrientation(int display) override;
    void startPolling() override;

    int getOrientationAngle(int display) override;
    void poll() override;

    // IPivot2
    bool isAutoPivotSupported(int display) override;
    int getAutoPivotAngle(int display) override;

private:
    // The monitor name of a known display; false otherwise.
    bool monitorNameOf(int display, std::wstring& name);
};

} // namespace VMK
