#include "NvidiaMachineDescription.h"

#include "TestEdids.h"

namespace test {

std::string nvidiaMachineDescription(const NvidiaMachineOptions& options)
{
    const std::string ddcci = R"(<ddcci vcp-version="2.1"><vcp code="10" max="100" current="75"/></ddcci>)";
    std::string xml = R"(<machine name="two-nvidia-gpus"><displays>)"
                      R"(<adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="2">)"
                      R"(<monitor id="dell" output="displayport"><edid>)" +
                      edidHex("004_Dell_DELA07B") + "</edid><modes>1920x1080@60</modes>" + ddcci +
                      R"(</monitor><monitor id="lg" output="hdmi"><edid>)" + edidHex("010_Goldstar_GSM5B54") +
                      R"(</edid><modes>1920x1080@60</modes></monitor></adapter>)"
                      R"(<adapter name="NVIDIA GeForce GTX 1650" vendor-id="10de" device-id="1f82" sources="2">)"
                      R"(<monitor id="benq" output="displayport"><edid>)" +
                      edidHex("025_BenQ_BNQ7F05") + "</edid><modes>1920x1080@60</modes>" + ddcci +
                      "</monitor></adapter></displays>";
    if (options.nvapiAttributes) {
        xml += std::string("<nvapi ") + options.nvapiAttributes + ">" + options.nvapiChildren;
        xml += std::string(R"(<gpu><output number="0" monitor="dell")") +
               (options.dellRefusesI2cV3 ? R"( i2c-v3="refuse")" : "") +
               R"(/><output number="2" monitor="lg"/></gpu>)"
               R"(<gpu><output number="1" monitor="benq"/></gpu></nvapi>)";
    }
    return xml + "</machine>";
}

} // namespace test
