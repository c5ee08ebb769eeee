#include "IntelControlMachineDescription.h"

#include "TestEdids.h"

namespace test {

std::string intelControlMachineDescription(const IntelControlMachineOptions& options)
{
    const std::string ddcci = R"(<ddcci vcp-version="2.2"><vcp code="10" max="100" current="75"/>)"
                              R"(<vcp code="12" max="100" current="50"/></ddcci>)";
    std::string xml = std::string(R"(<machine name="intel-control"><displays>)") +
                      R"(<adapter name="Intel(R) Iris(R) Xe Graphics" vendor-id="8086" device-id="9a49" sources="2">)"
                      R"(<monitor id="dell" output="displayport"><edid>)" +
                      edidHex("006_Dell_DELA0A4") + "</edid><modes>1920x1080@60</modes>" + ddcci +
                      R"(</monitor><monitor id="samsung" output="hdmi" clone-of="dell"><edid>)" +
                      edidHex("007_Samsung_SAM0C18") + "</edid><modes>1920x1080@60</modes>" +
                      R"(</monitor><monitor id="benq" output="displayport"><edid>)" + edidHex("025_BenQ_BNQ7F05") +
                      "</edid><modes>1920x1080@60</modes>" + ddcci + "</monitor></adapter></displays>";
    if (options.libraryAttributes)
        xml += std::string("<intel-control ") + options.libraryAttributes + ">" + options.libraryChildren +
               R"(<device><output monitor="dell" )" + options.dellAttributes + R"(/><output monitor="samsung" )" +
               options.samsungAttributes + R"(/><output monitor="benq" )" + options.benqAttributes +
               "/></device></intel-control>";
    return xml + "</machine>";
}

} // namespace test
