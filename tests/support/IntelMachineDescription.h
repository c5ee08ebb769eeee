#pragma once
// A machine with an Intel adapter and the Intel CUI server. The adapter's first source shows the
// Dell (DisplayPort, DDC/CI, three EDID extension blocks) and, cloned, the Samsung (HDMI, one
// extension); its second source shows the BenQ (DisplayPort, DDC/CI). An NVIDIA adapter drives
// the LG, which the Intel server does not report. The EDIDs are those of real monitors
// (tests/data). Both DDC/CI monitors offer brightness (0x10), contrast (0x12) and MCCS 2.2.
#include <cstdint>
#include <optional>
#include <string>

namespace test {

struct IntelMachineOptions {
    // Whether the machine has the CUI server (the <intel-cui> section).
    bool cuiServer = true;
    // The Intel adapter's PCI vendor id.
    const char* intelVendorId = "8086";
    // Whether the server carries raw I2C (some driver versions offer only MCCS).
    bool rawI2c = true;
    // Whether the program runs elevated (may write the machine hive).
    bool elevated = false;
    // "DisplayFeatureControl" of both adapters' video keys, when set.
    std::optional<std::uint32_t> displayFeatureControl;
    // Further attributes of the server's element (how it treats the counts of requests).
    std::string cuiAttributes;
    // Further <vcp> features of the Dell.
    std::string dellFeatures;
};

// The adapters' keys below Control\Video.
inline constexpr const wchar_t* kIntelVideoKey = L"{1A2B3C4D-0000-4000-8000-000000008086}";
inline constexpr const wchar_t* kNvidiaVideoKey = L"{1A2B3C4D-0000-4000-8000-0000000010DE}";

std::string intelMachineDescription(const IntelMachineOptions& options);

} // namespace test
