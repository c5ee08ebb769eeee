#pragma once
// A machine with an Intel adapter and the Intel graphics control library. The library's one
// device has three outputs: the Dell (DisplayPort, DDC/CI, three EDID extension blocks) on the
// adapter's first source, the Samsung, cloned with the Dell but reported inactive by the
// library, and the BenQ (DisplayPort, DDC/CI) on the second source. The EDIDs are those of real
// monitors (tests/data).
#include <string>

namespace test {

struct IntelControlMachineOptions {
    // Attributes of the <intel-control> element (omit="..."); nullptr leaves the section out.
    const char* libraryAttributes = "";
    // Further children of <intel-control> (<fail .../>).
    std::string libraryChildren;
    // Further attributes of each output.
    std::string dellAttributes;
    std::string samsungAttributes = R"(active="no")";
    std::string benqAttributes;
};

std::string intelControlMachineDescription(const IntelControlMachineOptions& options);

} // namespace test
