#pragma once
// A machine with an Intel adapter and the Intel CUI server. The adapter's first source shows the
// Dell (DisplayPort, DDC/CI, three EDID extension blocks) and, cloned, the Samsung (HDMI, one
// extension); its second source shows the BenQ (DisplayPort, DDC/CI). An NVIDIA adapter drives
// the LG, which the Intel server does not report. The EDIDs are those of real monitors
// (tests/data).
#include <string>

namespace test {

struct IntelMachineOptions {
    // Whether the machine has the CUI server (the <intel-cui> section).
    bool cuiServer = true;
    // The Intel adapter's PCI vendor id.
    const char* intelVendorId = "8086";
};

std::string intelMachineDescription(const IntelMachineOptions& options);

} // namespace test
