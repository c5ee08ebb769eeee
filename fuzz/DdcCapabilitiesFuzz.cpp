// The DDC/CI plug-in's reading of a capabilities reply: the reply's text, then the VCP codes,
// their values and the model it lists.
#include <CapabilitiesReply.h>
#include <VcpCapabilities.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = VMK::capabilitiesReplyText(data, static_cast<DWORD>(size));
    const VMK::VcpCapabilities capabilities = VMK::VcpCapabilities::parse(text);
    capabilities.isUsable();
    return 0;
}
