#include "IntelMachineDescription.h"

#include "TestEdids.h"

#include <cstdio>

namespace test {

std::string intelMachineDescription(const IntelMachineOptions& options)
{
    const std::string features = R"(<vcp code="10" max="100" current="75"/><vcp code="12" max="100" current="50"/>)";
    const std::string ddcci = R"(<ddcci vcp-version="2.2">)" + features + "</ddcci>";
    const std::string dellDdcci = R"(<ddcci vcp-version="2.2">)" + features + options.dellFeatures + "</ddcci>";
    char featureControl[48] = {};
    if (options.displayFeatureControl)
        std::snprintf(featureControl, sizeof featureControl, R"( display-feature-control="0x%X")",
                      static_cast<unsigned>(*options.displayFeatureControl));
    std::string xml = std::string(R"(<machine name="intel-cui">)") + R"(<system elevated=")" +
                      (options.elevated ? "true" : "false") + R"("/><displays>)" +
                      R"(<adapter name="Intel(R) UHD Graphics 630" vendor-id=")" + options.intelVendorId +
                      R"(" device-id="3e92" sources="2" video-key="{1A2B3C4D-0000-4000-8000-000000008086}")" +
                      std::string(featureControl) + ">" +
                      R"(<monitor id="dell" output="displayport"><edid>)" +
                      edidHex("006_Dell_DELA0A4") + "</edid><modes>1920x1080@60 1280x1024@60</modes>" + dellDdcci +
                      R"(</monitor><monitor id="samsung" output="hdmi" clone-of="dell"><edid>)" +
                      edidHex("007_Samsung_SAM0C18") + "</edid><modes>1920x1080@60 1280x1024@60</modes>" +
                      R"(</monitor><monitor id="benq" output="displayport"><edid>)" + edidHex("025_BenQ_BNQ7F05") +
                      "</edid><modes>1920x1080@60</modes>" + ddcci +
                      R"(</monitor></adapter>)"
                      R"(<adapter name="NVIDIA GeForce GTX 1650" vendor-id="10de" device-id="1f82" sources="1")"
                      R"( video-key="{1A2B3C4D-0000-4000-8000-0000000010DE}")" +
                      std::string(featureControl) + ">" + R"(<monitor id="lg" output="hdmi"><edid>)" +
                      edidHex("010_Goldstar_GSM5B54") + "</edid><modes>1920x1080@60</modes></monitor></adapter>"
                      "</displays>";
    if (options.cuiServer)
        xml += std::string("<intel-cui") + (options.rawI2c ? "" : R"( i2c="unsupported")") +
               (options.cuiAttributes.empty() ? "" : " " + options.cuiAttributes) + "/>";
    return xml + "</machine>";
}

} // namespace test
