// The machine's registry file as it is read back at boot, from a disk that may hold anything: a
// file the reader accepts must also be written back as the same tree.
#include "RegistryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto tree = sim::decodeRegistry(std::vector<uint8_t>(data, data + size));
    if (!tree)
        return 0;
    const std::vector<uint8_t> written = sim::encodeRegistry(*tree);
    const auto readBack = sim::decodeRegistry(written);
    if (!readBack || sim::encodeRegistry(*readBack) != written)
        std::abort();
    return 0;
}
