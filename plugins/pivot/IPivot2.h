#pragma once
// The brand's addition to IPivot: monitors that report their own orientation codes.
namespace VMK {

class IPivot2 {
public:
    virtual ~IPivot2() = default;
    // A brand pivot model whose cached VCP 0xAA is a brand code; for other monitors, whether
    // pivot is enabled. False for a display the displays plug-in does not know.
    virtual bool isAutoPivotSupported(int display) = 0;
    // The monitor's own angle when auto pivot is supported and enabled, else the Windows angle.
    virtual int getAutoPivotAngle(int display) = 0;
};

} // namespace VMK
