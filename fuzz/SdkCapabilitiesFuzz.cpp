// The display SDK's reading of a capabilities string: its keyword texts, binary blocks and the
// VCP codes with their value lists.
#include <CapabilitiesText.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadCapabilitiesText(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
