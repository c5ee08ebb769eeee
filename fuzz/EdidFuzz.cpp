// The displays plug-in's EDID decoding, on EDIDs as the registry hands them over: any length,
// any bytes.
#include <EdidDecoder.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto block = VMK::EdidDecoder::baseBlock(data, size);
    if (!block)
        return 0;
    VMK::EdidDecoder::manufacturerName(*block);
    VMK::EdidDecoder::modelId(*block);
    VMK::EdidDecoder::monitorName(*block);
    VMK::EdidDecoder::serialNumber(*block);
    VMK::EdidDecoder::videoInput(*block);
    VMK::EdidDecoder::nativeMode(*block);
    const VMK::EdidDecoder decoder;
    std::wstring text;
    decoder.getSerial(block->data(), text);
    decoder.getMonitorName(block->data(), text);
    decoder.getModelId(block->data(), text);
    return 0;
}
