#pragma once
// The machine most display tests run on: two adapters, a clone group, an idle monitor, an
// unplugged one and stale registry instances. Monitors carry EDIDs of real monitors.
//
//   Intel UHD Graphics 620   \\.\DISPLAY1 (primary, 1920x1080 at 0,0): "panel" (internal) and
//                            "benq" (HDMI) showing the same desktop; DISPLAY2, DISPLAY3 free
//   NVIDIA GeForce RTX 3060  \\.\DISPLAY4 (3840x2160 at 1920,0): "dell" (DisplayPort)
//                            DISPLAY5 lists "aoc" (HDMI, connected but off the desktop);
//                            "spare" (DVI) is unplugged; DISPLAY6, DISPLAY7 free
#include "support/MachineTest.h"
#include "support/TestEdids.h"

#include <sim/Displays.h>

#include <string>

namespace test {

std::string labMachineDescription();

class LabMachineTest : public MachineTest {
protected:
    LabMachineTest() : MachineTest(1.0, labMachineDescription()) {}

    sim::Displays& displays() { return machine().component<sim::Displays>(); }
    sim::DisplayState state() { return displays().state(); }
};

} // namespace test
