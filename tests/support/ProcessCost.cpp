#include "ProcessCost.h"

#include <sys/resource.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace test {

uint64_t peakMemoryHeld()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

uint64_t bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    uint64_t value = 0;
    while (io >> name >> value) {
        if (name == "rchar:")
            return value;
    }
    throw std::runtime_error("the host does not count the bytes a process reads (/proc/self/io)");
}

} // namespace test
