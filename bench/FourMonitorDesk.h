#pragma once
// The desk the benchmarks measure a fuller PC on: four well-behaved DDC/CI monitors on two
// graphics cards, each listing the common codes and answering them.
#include <support/TestEdids.h>

#include <string>

namespace bench {

// One DDC/CI monitor of the desk on the given output, with the EDID of that test file.
inline std::string ddcMonitor(const std::string& id, const std::string& output, const std::string& edid)
{
    return R"(
    <monitor id=")" + id + R"(" output=")" + output + R"(">
      <edid>)" + test::edidHex(edid) + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>(prot(monitor)type(LCD)model(P2414H)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 12 14(05 08 0B 0C) 16 18 1A 60(01 03 0F) C9 DF)mccs_ver(2.1))</capabilities>
        <vcp code="10" max="100" current="75"/>
        <vcp code="12" max="100" current="75"/>
        <vcp code="14" kind="non-continuous" max="0x0C" current="0x05" values="05 08 0B 0C"/>
        <vcp code="60" kind="non-continuous" max="0x0F" current="0x0F" values="01 03 0F"/>
        <vcp code="C9" max="0xFFFF" current="0x0102" read-only="true"/>
      </ddcci>
    </monitor>)";
}

// The machine description of the desk (monitors "one" to "four"); `clock` is its clock element,
// which each benchmark chooses for what it measures.
inline std::string fourMonitorDesk(const std::string& clock)
{
    return R"(<machine name="four-monitor-desk">)" + clock + R"(<displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="4">)" +
           ddcMonitor("one", "displayport", "021_Dell_DEL40EE") + ddcMonitor("two", "hdmi", "030_AOC_AOC2701") + R"(
  </adapter>
  <adapter name="Intel(R) UHD Graphics 620" vendor-id="8086" device-id="5917" sources="3">)" +
           ddcMonitor("three", "displayport", "025_BenQ_BNQ7F05") + ddcMonitor("four", "hdmi", "055_AOC_AOC2270") + R"(
  </adapter>
</displays></machine>)";
}

} // namespace bench
