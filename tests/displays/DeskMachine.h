#pragma once
// The machine the displays plug-in's tests run on; monitors carry EDIDs of real monitors.
//
//   Intel UHD Graphics 620   \\.\DISPLAY1 (primary, at 0,0): "panel" (internal, an EDID without
//                            a name) and "benq" (HDMI) showing the same desktop: a clone group
//   NVIDIA GeForce RTX 3060  \\.\DISPLAY4: "dell" (DisplayPort); \\.\DISPLAY5: "plain" (DVI,
//                            Windows kept no EDID for it; no 1024x768 at 60 Hz); "aoc" (HDMI) connected but off the
//                            desktop; "spare" unplugged
//   The registry also keeps a stale instance of the Dell's model with another driver key and
//   another Dell's EDID.
#include "support/MachineTest.h"
#include "support/TestEdids.h"

#include <sim/Displays.h>

#include <string>
#include <vector>

namespace test {


std::string deskMachineDescription();

// Display ids on the desk machine.
constexpr unsigned kPanel = 0x10001;
constexpr unsigned kBenq = 0x20001;
constexpr unsigned kDell = 0x10004;
constexpr unsigned kPlain = 0x10005;
constexpr unsigned kAoc = 0x10006;

class DeskMachineTest : public MachineTest {
protected:
    explicit DeskMachineTest(double clockSpeed = 1.0) : MachineTest(clockSpeed, deskMachineDescription()) {}

    sim::Displays& displays() { return machine().component<sim::Displays>(); }
};

} // namespace test
