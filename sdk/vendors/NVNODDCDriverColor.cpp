/*
 * Passes an NVIDIA display's colour-control record to and from NVAPI. Each public call checks that
 * the display belongs to this driver family and takes the driver lock. colorDisplayId then checks
 * the GPU number in the display's port and turns the block's GPU handle and output mask into an
 * NVAPI display id. setColorControl sends the record; the gamma and LUT paths first pack the
 * record's decoding and ramp tables into one combined buffer that lives only for the duration of
 * the call.
 */
#include "NVNODDCDriver.h"

#include "NVDisplay.h"
#include "NvApiLibrary.h"
#include "SdkDebugLog.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kMaxGpuNumber = 63;
constexpr std::uint32_t kTableFloats = 1024 * 3;
// The buffer holds two tables of 1024 × 3 floats, so with a 4-byte float it is 2 × 3072 × 4 =
// 24576 bytes.
constexpr std::uint32_t kCombinedTableBytes = 2 * kTableFloats * sizeof(float);
constexpr const char* kSetLog = "[CNvDriver::SetDisplayGamut] Set method\n";

} // namespace

bool CNVNODDCDriver::colorDisplayId(CNVDisplay* display, const char* apiName, std::uint32_t* displayId)
{
    const std::uint32_t port = display->VendorBlock().displayPort;
    // The port's low 16 bits hold the GPU number plus one: port 0x20001 gives 1, so gpu is 0,
    // while a port with zero in those bits gives -1 and is rejected.
    const int gpu = static_cast<int>(port & 0xFFFF) - 1;
    if (gpu < 0 || gpu > kMaxGpuNumber) {
        DebugLog("[%s] invalid gpu %x %x\n", apiName, static_cast<unsigned>(gpu), port);
        return false;
    }
    // The range check only vets the port; the id itself comes from the GPU handle and output mask
    // stored in the block.
    const NvApi::Status status = CNvApiLibrary::Instance().GetDisplayIdFromGpuAndOutputId(
        display->VendorBlock().gpu, display->VendorBlock().outputMask, displayId);
    if (status != NvApi::kOk) {
        DebugLog("[%s][%s] error code: %d\n", apiName, "GetDisplayIdFromGpuAndOutputId", static_cast<int>(status));
        return false;
    }
    return true;
}

bool CNVNODDCDriver::GetDisplayGamut(VMKSDK::IDisplay* display, sNvColorControl* record)
{
    CNVDisplay* nv = nvDisplayOf(display);
    if (!nv || !record)
        return false;
    Lock();
    CAutoUnlock unlock(this);
    char name[64] = {};
    GetApiName(name, sizeof name);
    DebugLog("[CNVNODDCDriver::GetDisplayGamut] Get method\n");
    std::uint32_t displayId = 0;
    if (!colorDisplayId(nv, name, &displayId))
        return false;
    sNvColorControl read{};
    read.version = kNvColorControlVersion;
    const NvApi::Status status = CNvApiLibrary::Instance().GetColorControl(displayId, &read);
    *record = read;
    if (status != NvApi::kOk) {
        DebugLog("[%s][%s] error code: %d\n", name, errorText(status).c_str(), static_cast<int>(status));
        return false;
    }
    return true;
}

// This runs under the caller's lock, and the record arrives by value, so stamping its version does
// not change the caller's copy.
int CNVNODDCDriver::setColorControl(CNVDisplay* display, sNvColorControl record)
{
    char name[64] = {};
    GetApiName(name, sizeof name);
    std::uint32_t displayId = 0;
    if (!colorDisplayId(display, name, &displayId))
        return 0;
    record.version = kNvColorControlVersion;
    const NvApi::Status status = CNvApiLibrary::Instance().SetColorControl(displayId, &record);
    if (status != NvApi::kOk) {
        DebugLog("[%s][%s] error code: %d\n", name, errorText(status).c_str(), static_cast<int>(status));
        return 0;
    }
    return 1;
}

int CNVNODDCDriver::SetDisplayGamut(VMKSDK::IDisplay* display, const sNvColorControl& record)
{
    CNVDisplay* nv = nvDisplayOf(display);
    if (!nv)
        return 0;
    Lock();
    CAutoUnlock unlock(this);
    DebugLog(kSetLog);
    return setColorControl(nv, record);
}

int CNVNODDCDriver::SetDisplayGamma(VMKSDK::IDisplay* display, const sNvColorControl& record)
{
    CNVDisplay* nv = nvDisplayOf(display);
    // Both tables are read here; a record without them has nothing to send.
    if (!nv || !record.decodingTable || !record.rampTable)
        return 0;
    Lock();
    CAutoUnlock unlock(this);
    DebugLog(kSetLog);
    // Each source pointer must reach at least 3072 floats, because that many are copied from each
    // table whatever the tables' real sizes.
    std::vector<float> combined(2 * kTableFloats);
    std::memcpy(combined.data(), record.decodingTable, kTableFloats * sizeof(float));
    std::memcpy(combined.data() + kTableFloats, record.rampTable, kTableFloats * sizeof(float));
    sNvColorControl sent = record;
    // The pointer stays valid through setColorControl, which returns before combined is freed.
    sent.combinedTable = combined.data();
    sent.combinedSize = kCombinedTableBytes;
    return setColorControl(nv, sent);
}

int CNVNODDCDriver::SetDisplayGamutLut(VMKSDK::IDisplay* display, const sNvColorControl& record)
{
    return SetDisplayGamma(display, record);
}

int CNVNODDCDriver::SetDisplayGamutMatrix(VMKSDK::IDisplay* display, const sNvColorControl& record)
{
    CNVDisplay* nv = nvDisplayOf(display);
    // The caller's combined table and size are sent unchanged; only a null table is refused.
    if (!nv || !record.combinedTable)
        return 0;
    Lock();
    CAutoUnlock unlock(this);
    DebugLog(kSetLog);
    return setColorControl(nv, record);
}
