/*
 * Builds the XML text that describes the simulated desk machine, which DeskMachineTest hands to
 * MachineTest. The hex of each monitor's EDID comes from edidHex, by file name, and is spliced
 * between the raw string literals.
 */
#include "DeskMachine.h"

namespace test {

// Each call builds a new string, calling edidHex once for each EDID file.
std::string deskMachineDescription()
{
    // The desktop positions chain left to right: dell starts at x=1920, the panel's width, and
    // plain at 5760, which is 1920 + 3840. In the stale instance, "&amp;" is XML escaping, so the
    // instance reads 9&5a1e&0&UID9999 as the tests expect. Inside the raw literal, "\0042" is a
    // plain backslash followed by digits, not an escape.
    return R"(<machine name="displays-desk"><clock uptime-ms="3600000"/>
<system elevated="true"/>
<displays>
  <adapter name="Intel(R) UHD Graphics 620" vendor-id="8086" device-id="5917" subsys="08361028" rev="07" sources="3">
    <monitor id="panel" output="edp" target="256" mode="1920x1080@60">
      <edid>)" + edidHex("026_BOE_BOE07E7") + R"(</edid>
      <modes>1920x1080@60 1280x720@60 1024x768@60</modes>
    </monitor>
    <monitor id="benq" output="hdmi" target="257" clone-of="panel">
      <edid>)" + edidHex("025_BenQ_BNQ7F05") + R"(</edid>
      <modes>1920x1080@144,60 1280x720@60 1024x768@60</modes>
    </monitor>
  </adapter>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="4">
    <monitor id="dell" output="displayport" target="4352" mode="3840x2160@60" x="1920">
      <edid>)" + edidHex("021_Dell_DEL40EE") + R"(</edid>
      <modes>3840x2160@60,30 2560x1440@60 1920x1080@60 1024x768@60</modes>
    </monitor>
    <monitor id="plain" output="dvi" target="4353" mode="1280x1024@60" x="5760" registry-edid="false">
      <edid>)" + edidHex("020_HP_HWP2683") + R"(</edid>
      <modes>1280x1024@60 1024x768@75</modes>
    </monitor>
    <monitor id="aoc" output="hdmi" target="4354" active="false">
      <edid>)" + edidHex("055_AOC_AOC2270") + R"(</edid>
      <modes>1920x1080@60 1024x768@60</modes>
    </monitor>
    <monitor id="spare" output="vga" target="4355" connected="false">
      <edid>)" + edidHex("059_Dell_DEL4012") + R"(</edid>
      <modes>1280x1024@60 1024x768@60</modes>
    </monitor>
  </adapter>
  <stale-instance model="DEL40EE" instance="9&amp;5a1e&amp;0&amp;UID9999"
                  driver="{4d36e96e-e325-11ce-bfc1-08002be10318}\0042">
    <edid>)" + edidHex("004_Dell_DELA07B") + R"(</edid>
  </stale-instance>
</displays></machine>)";
}

} // namespace test
