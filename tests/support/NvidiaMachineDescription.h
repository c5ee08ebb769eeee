#pragma once
// A machine with two NVIDIA GPUs and three monitors. GPU 1 drives the Dell (output 0, DDC/CI)
// and the LG (output 2, no DDC/CI), each on a source of the first adapter; GPU 2 drives the BenQ
// (output 1, DDC/CI) on the second adapter. The EDIDs are those of real monitors (tests/data).
#include <string>

namespace test {

struct NvidiaMachineOptions {
    // Attributes of the <nvapi> element (omit="..."); nullptr leaves the section out.
    const char* nvapiAttributes = "";
    // Further children of <nvapi> (<fail .../>).
    std::string nvapiChildren;
    // What the Dell's output says of version-3 I2C records.
    bool dellRefusesI2cV3 = false;
};

std::string nvidiaMachineDescription(const NvidiaMachineOptions& options);

} // namespace test
