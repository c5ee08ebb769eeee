/*
 * Builds the XML description of the lab machine that the display tests run against. It sets one
 * hour of uptime and an Intel adapter with three sources, where benq clones panel. An NVIDIA
 * adapter with four sources has Dell active at x 1920, aoc connected but inactive, and spare
 * disconnected without a registry EDID. Two stale monitor instances complete it. The tests' target
 * ids, mode lists, positions, driver values and instance names all come from this text, so
 * changing it changes what they expect. The EDID bytes are spliced in as text by edidHex.
 */
#include "LabMachine.h"

#include <vector>

namespace test {

// "&amp;" is XML escaping, so an instance attribute reads "5&1f3c2a77&0&UID4352". A mode entry
// such as "1920x1080@144,120,60" names one size with several rates.
std::string labMachineDescription()
{
    return R"(<machine name="display-lab"><clock uptime-ms="3600000"/>
<displays taskbar-height="40">
  <adapter name="Intel(R) UHD Graphics 620" vendor-id="8086" device-id="5917" subsys="08361028" rev="07" sources="3">
    <monitor id="panel" output="edp" target="256" mode="1920x1080@60">
      <edid>)" + edidHex("026_BOE_BOE07E7") + R"(</edid>
      <modes>1920x1080@60,48 1600x900@60 1280x720@60 1024x768@60</modes>
    </monitor>
    <monitor id="benq" output="hdmi" target="257" clone-of="panel">
      <edid>)" + edidHex("025_BenQ_BNQ7F05") + R"(</edid>
      <modes>1920x1080@144,120,60 1680x1050@60 1280x720@60 1024x768@75,60</modes>
    </monitor>
  </adapter>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="4">
    <driver-value name="DriverVersion">31.0.15.3623</driver-value>
    <driver-value name="Settings\InstalledDisplayDrivers">nvldumd.dll</driver-value>
    <monitor id="dell" output="displayport" target="4352" mode="3840x2160@60" x="1920">
      <edid>)" + edidHex("021_Dell_DEL40EE") + R"(</edid>
      <modes>3840x2160@60,30 2560x1440@60 1920x1080@60 1024x768@60</modes>
    </monitor>
    <monitor id="aoc" output="hdmi" target="4353" active="false">
      <edid>)" + edidHex("055_AOC_AOC2270") + R"(</edid>
      <modes>1920x1080@60 1280x720@60 1024x768@60</modes>
    </monitor>
    <monitor id="spare" output="dvi" target="4354" connected="false" registry-edid="false">
      <edid>)" + edidHex("020_HP_HWP2683") + R"(</edid>
      <modes>1280x1024@60,75 1024x768@60</modes>
    </monitor>
  </adapter>
  <stale-instance model="HWP2683" instance="5&amp;1f3c2a77&amp;0&amp;UID4352">
    <edid>)" + edidHex("020_HP_HWP2683") + R"(</edid>
  </stale-instance>
  <stale-instance model="Default_Monitor" instance="4&amp;3b1f0e5&amp;0&amp;UID0"/>
</displays></machine>)";
}

} // namespace test
