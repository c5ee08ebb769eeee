/*
 * Carries out the colour calls on one display's output. Each public method holds the driver lock
 * for its whole run and finds the output and its block record of the wanted type through
 * outputBlock. It then adjusts that record and sends or queries it with one ctlPixelTransformation
 * call through the shared library instance. The record reported at enumeration is the template for
 * every call: its type, index and table sizes are kept and only the payload changes. A caller's
 * buffer shorter than the record's table makes the call return 0 without reaching the library.
 */
#include "IntelControlNODDCDriver.h"

#include "IntelControlLibrary.h"
#include "SdkDebugLog.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kIntelControlNoDdcApiName = "INTELCONTROL NODDC API";
constexpr int kColorBlockBytes = static_cast<int>(sizeof(IntelControl::BlockConfig));
constexpr size_t kMatrixOffset = offsetof(IntelControl::BlockConfig, config);
constexpr int kChannels = 3;

} // namespace

CIntelControlNODDCDriver::CIntelControlNODDCDriver()
{
    SetApiName(kIntelControlNoDdcApiName);
}

bool CIntelControlNODDCDriver::outputBlock(VMKSDK::IDisplay* display, std::uint32_t type,
                                           IntelControl::OutputHandle& output, IntelControl::BlockConfig& block) const
{
    sIntelControlVendorInfo info{};
    // A display of another family, or one whose block carries no output handle, gives false before
    // the capability map is searched.
    if (!blockOf(display, info) || !info.output)
        return false;
    output = info.output;
    return blockRecordOf(output, type, block);
}

IntelControl::Result CIntelControlNODDCDriver::setBlock(IntelControl::OutputHandle output,
                                                       IntelControl::BlockConfig& block, std::uint32_t flags)
{
    // Sends one custom block per call; the 3D table passes kSetFlag3dLut as flags and every other
    // caller passes 0.
    IntelControl::PipeSetConfig set{};
    set.size = sizeof set;
    set.operation = IntelControl::kSetCustom;
    set.flags = flags;
    set.numBlocks = 1;
    set.blocks = &block;
    return CIntelControlLibrary::Instance().Call("ctlPixelTransformationSetConfig", output, &set);
}

int CIntelControlNODDCDriver::GetDisplayGamut(VMKSDK::IDisplay* display, void* buffer, int* size)
{
    Lock();
    // The guard releases the lock on every return path, the early ones included.
    CAutoUnlock unlock(this);
    IntelControl::OutputHandle output = nullptr;
    IntelControl::BlockConfig block{};
    if (!buffer || !size || !outputBlock(display, IntelControl::kBlockMatrix, output, block))
        return 0;
    IntelControl::PipeGetConfig query{};
    query.size = sizeof query;
    query.queryType = IntelControl::kQueryCurrent;
    query.numBlocks = 1;
    // The capability record itself is the request, so the library writes the current values into
    // this local copy, which is then handed back.
    query.blocks = &block;
    const IntelControl::Result result =
        CIntelControlLibrary::Instance().Call("ctlPixelTransformationGetConfig", output, &query);
    if (result != IntelControl::kSuccess) {
        DebugLog("[CIntelControlNODDCDriver::GetDisplayGamut] ctlPixelTransformationGetConfig for query type current "
                 "returned failure code: 0x%X\n",
                 result);
        return 0;
    }
    // The size is reported, and 1 returned, even when the buffer is too small, so a caller can
    // pass a *size of 0 to learn that the block needs kColorBlockBytes bytes.
    if (*size >= kColorBlockBytes)
        std::memcpy(buffer, &block, sizeof block);
    *size = kColorBlockBytes;
    return 1;
}

int CIntelControlNODDCDriver::SetDisplayGamut(VMKSDK::IDisplay* display, const void* bytes, int size)
{
    Lock();
    CAutoUnlock unlock(this);
    IntelControl::OutputHandle output = nullptr;
    IntelControl::BlockConfig block{};
    if (!bytes || size < kColorBlockBytes || !outputBlock(display, IntelControl::kBlockMatrix, output, block))
        return 0;
    // Only the matrix payload comes from the caller; the record's leading fields from the
    // capability query stay as they were, so the caller's own header bytes are ignored.
    std::memcpy(reinterpret_cast<unsigned char*>(&block) + kMatrixOffset,
                static_cast<const unsigned char*>(bytes) + kMatrixOffset, sizeof(IntelControl::MatrixConfig));
    block.blockType = IntelControl::kBlockMatrix;
    const IntelControl::Result result = setBlock(output, block, 0);
    if (result != IntelControl::kSuccess) {
        DebugLog("[CIntelControlNODDCDriver::SetDisplayGamut] ctlPixelTransformationSetConfig returned failure code: "
                 "0x%X\n",
                 result);
        return 0;
    }
    return 1;
}

int CIntelControlNODDCDriver::GetGammaLUTSize(VMKSDK::IDisplay* display, int* entries)
{
    Lock();
    CAutoUnlock unlock(this);
    IntelControl::OutputHandle output = nullptr;
    IntelControl::BlockConfig block{};
    if (!entries || !outputBlock(display, IntelControl::kBlock1dLut, output, block))
        return 0;
    *entries = static_cast<int>(block.config.oneD.samplesPerChannel) * kChannels;
    return 1;
}

int CIntelControlNODDCDriver::Get3DLUTSize(VMKSDK::IDisplay* display, int* entries)
{
    Lock();
    CAutoUnlock unlock(this);
    IntelControl::OutputHandle output = nullptr;
    IntelControl::BlockConfig block{};
    if (!entries || !outputBlock(display, IntelControl::kBlock3dLut, output, block))
        return 0;
    const int n = static_cast<int>(block.config.threeD.samplesPerAxis);
    *entries = n * n * n;
    return 1;
}

int CIntelControlNODDCDriver::SetDisplayGamma(VMKSDK::IDisplay* display, const void* bytes, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    IntelControl::OutputHandle output = nullptr;
    IntelControl::BlockConfig block{};
    if (!bytes || !outputBlock(display, IntelControl::kBlock1dLut, output, block))
        return 0;
    const size_t n = block.config.oneD.samplesPerChannel;
    const size_t values = n * kChannels;
    // The length is in bytes: 256 samples per channel need 768 doubles, so at least 6144 bytes; an
    // empty table is refused.
    if (n == 0 || length < 0 || static_cast<size_t>(length) < values * sizeof(double))
        return 0;
    std::vector<double> interleaved(values);
    std::memcpy(interleaved.data(), bytes, values * sizeof(double));
    std::vector<double> planar(values);
    // Reorders the triples into one run per channel: with n of 2, r0 g0 b0 r1 g1 b1 becomes r0 r1
    // g0 g1 b0 b1.
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < kChannels; ++c)
            planar[c * n + i] = interleaved[i * kChannels + c];
    block.config.oneD.samplingType = 0;
    block.config.oneD.channels = kChannels;
    // The record points into the local vector, which must stay alive until setBlock below returns.
    block.config.oneD.sampleValues = planar.data();
    block.config.oneD.samplePositions = nullptr;
    const IntelControl::Result result = setBlock(output, block, 0);
    if (result != IntelControl::kSuccess) {
        std::printf("ctlPixelTransformationSetConfig for set custom operation returned failure code: 0x%X\n", result);
        return 0;
    }
    std::printf("ctlPixelTransformationSetConfig for set custom operation passed\n");
    return 1;
}

int CIntelControlNODDCDriver::GetDisplayGamma(VMKSDK::IDisplay* display, void* bytes, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    IntelControl::OutputHandle output = nullptr;
    IntelControl::BlockConfig block{};
    if (!bytes || !outputBlock(display, IntelControl::kBlock1dLut, output, block))
        return 0;
    const size_t n = block.config.oneD.samplesPerChannel;
    const size_t values = n * kChannels;
    if (n == 0 || length < 0 || static_cast<size_t>(length) < values * sizeof(double))
        return 0;
    // The library writes the current table into this buffer, which is sized from the record's
    // sample count.
    std::vector<double> planar(values);
    block.config.oneD.channels = kChannels;
    block.config.oneD.sampleValues = planar.data();
    IntelControl::PipeGetConfig query{};
    query.size = sizeof query;
    query.queryType = IntelControl::kQueryCurrent;
    query.numBlocks = 1;
    query.blocks = &block;
    const IntelControl::Result result =
        CIntelControlLibrary::Instance().Call("ctlPixelTransformationGetConfig", output, &query);
    if (result != IntelControl::kSuccess) {
        std::printf("ctlPixelTransformationGetConfig for query type current returned failure code: 0x%X\n", result);
        return 0;
    }
    // The library may report a smaller table than the buffer it was given.
    const size_t answered = std::min<size_t>(block.config.oneD.samplesPerChannel, n);
    std::printf("ctlPixelTransformationGetConfig for query type current passed\n");
    std::printf("LutDataSize = %d\n ", static_cast<int>(answered * kChannels));
    std::printf("Gamma values : pSampleValues from get call are as below\n");
    for (size_t v = 0; v < answered * kChannels; ++v)
        std::printf("LutConfig.Config.OneDLutConfig.pSampleValues[%d] = %f\n", static_cast<int>(v), planar[v]);
    // Handed back in the interleaved layout the caller sends.
    std::vector<double> interleaved(values, 0.0);
    // The planar runs are read with a stride of the answered count: with 256 expected and 128
    // answered, the first 384 interleaved values are filled and the rest stay 0.
    for (size_t i = 0; i < answered; ++i)
        for (size_t c = 0; c < kChannels; ++c)
            interleaved[i * kChannels + c] = planar[c * answered + i];
    std::memcpy(bytes, interleaved.data(), values * sizeof(double));
    return 1;
}

int CIntelControlNODDCDriver::send3DLut(IntelControl::OutputHandle output, IntelControl::BlockConfig& block,
                                       std::vector<double>& table)
{
    // The table is borrowed only for this call, so the caller's vector must outlive setBlock.
    block.config.threeD.entries = table.data();
    const IntelControl::Result result = setBlock(output, block, IntelControl::kSetFlag3dLut);
    if (result != IntelControl::kSuccess) {
        std::printf("ctlPixelTransformationSetConfig for set custom 3dlut returned failure code: 0x%X\n", result);
        return 0;
    }
    std::printf("ctlPixelTransformationSetConfig for set custom 3dlut passed\n");
    return 1;
}

int CIntelControlNODDCDriver::Set3DLUT(VMKSDK::IDisplay* display, const void* entries, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    IntelControl::OutputHandle output = nullptr;
    IntelControl::BlockConfig block{};
    if (!entries || !outputBlock(display, IntelControl::kBlock3dLut, output, block))
        return 0;
    const size_t n = block.config.threeD.samplesPerAxis;
    const size_t values = n * n * n * kChannels;
    // Bytes, not doubles: 17 samples per axis need 14739 doubles, which is 117912 bytes.
    if (n == 0 || length < 0 || static_cast<size_t>(length) < values * sizeof(double))
        return 0;
    std::vector<double> table(values);
    std::memcpy(table.data(), entries, values * sizeof(double));
    return send3DLut(output, block, table);
}

int CIntelControlNODDCDriver::SetSaturation3DLUT(VMKSDK::IDisplay* display, const SaturationWeights& weights)
{
    Lock();
    CAutoUnlock unlock(this);
    IntelControl::OutputHandle output = nullptr;
    IntelControl::BlockConfig block{};
    // No length check is needed here, because the table is generated to the record's own grid
    // size.
    if (!outputBlock(display, IntelControl::kBlock3dLut, output, block))
        return 0;
    std::vector<double> table;
    const IntelControl::Result generated =
        IntelControlSaturation::Generate(weights, block.config.threeD.samplesPerAxis, table);
    // A record reporting 0 samples per axis makes Generate fail, so nothing is sent.
    if (generated != IntelControl::kSuccess) {
        std::printf("Genration of 3DLUT from partial saturation weights failed with failure code: 0x%X\n", generated);
        return 0;
    }
    return send3DLut(output, block, table);
}
