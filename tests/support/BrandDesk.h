#pragma once
// A desk with the brand's monitors, whose machine the tests boot in process or hand to the
// program itself.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A real monitor's EDID made into one of the brand's, as hexadecimal.
std::string brandEdidHex(uint16_t productCode, const std::string& name);
// The description of a machine shipped in sim/machines, by its file name without ".xml".
std::string shippedMachine(const std::string& name);
// A machine shipped in sim/machines on a stepped clock, each (from, to) of `edits` made once (one
// it lacks throws), and without its NVIDIA library when `gpuLibrary` is false.
std::string shippedMachineSteppedWith(const std::string& name,
                                      const std::vector<std::pair<std::string, std::string>>& edits,
                                      bool gpuLibrary = true);
// The shipped NVIDIA desk of four real monitors (sim/machines/real-monitors-nvidia.xml) on a
// stepped clock, with its ViewSonic ("slow", the third) needing `replyMs` before each reply; with
// `gpuLibrary` false the machine has no NVIDIA library, so the display SDK has only Windows' API.
std::string nvidiaDeskWithSlowViewSonic(int replyMs, bool gpuLibrary);
// Three monitors on one adapter: "gaming" (the brand's JYT27Q, sRGB), "commercial" (the
// brand's QXM32, Night View) and "other" (another maker's, which offers colour modes too): the
// shipped description sim/machines/brand-monitors.xml.
std::string brandDesk();

} // namespace test
