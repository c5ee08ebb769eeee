#pragma once
// A crowded desk for the enumeration benchmark: eight monitors on one graphics card, five that
// answer DDC/CI, two without DDC/CI and one asleep the whole time, and each of them alone on a
// card of its own, so that what the crowd costs can be set against the sum of what each costs.
#include "FourMonitorDesk.h"

#include <string>
#include <vector>

namespace bench {

struct DeskMonitor {
    std::string id;
    std::string edid;  // a test EDID's name
    enum class Kind { Answering, WithoutDdcCi, Asleep } kind;
};

// The eight, in their order on the card.
inline const std::vector<DeskMonitor>& eightMonitors()
{
    static const std::vector<DeskMonitor> monitors = {
        {"one", "021_Dell_DEL40EE", DeskMonitor::Kind::Answering},
        {"two", "030_AOC_AOC2701", DeskMonitor::Kind::Answering},
        {"plain", "055_AOC_AOC2270", DeskMonitor::Kind::WithoutDdcCi},
        {"three", "025_BenQ_BNQ7F05", DeskMonitor::Kind::Answering},
        {"sleeper", "004_Dell_DELA07B", DeskMonitor::Kind::Asleep},
        {"four", "007_Samsung_SAM0C18", DeskMonitor::Kind::Answering},
        {"bare", "008_Acer_ACR054F", DeskMonitor::Kind::WithoutDdcCi},
        {"five", "009_Iiyama_IVM5601", DeskMonitor::Kind::Answering},
    };
    return monitors;
}

inline std::string deskMonitor(const DeskMonitor& monitor)
{
    switch (monitor.kind) {
    case DeskMonitor::Kind::Answering:
        return ddcMonitor(monitor.id, "displayport", monitor.edid);
    case DeskMonitor::Kind::WithoutDdcCi:
        return R"(
    <monitor id=")" + monitor.id + R"(" output="hdmi"><edid>)" + test::edidHex(monitor.edid) + R"(</edid></monitor>)";
    case DeskMonitor::Kind::Asleep:
        return R"(
    <monitor id=")" + monitor.id + R"(" output="displayport"><edid>)" + test::edidHex(monitor.edid) + R"(</edid>
      <ddcci vcp-version="2.1"><asleep from-ms="0"/>
        <capabilities>(prot(monitor)type(LCD)vcp(10 12 DF)mccs_ver(2.1))</capabilities>
        <vcp code="10" max="100" current="75"/>
      </ddcci>
    </monitor>)";
    }
    return {};
}

// The machine description of monitors on one card; `clock` is its clock element.
inline std::string oneCardDesk(const std::string& clock, const std::vector<DeskMonitor>& monitors)
{
    std::string description = R"(<machine name="one-card-desk">)" + clock + R"(<displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources=")" +
                              std::to_string(monitors.size()) + R"(">)";
    for (const DeskMonitor& monitor : monitors)
        description += deskMonitor(monitor);
    return description + R"(
  </adapter>
</displays></machine>)";
}

} // namespace bench
