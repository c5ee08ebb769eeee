/*
 * Tells whether an NVIDIA display shares its source with other displays by reading NVAPI's display
 * configuration and finding the path that lists the display's id among its targets.
 * readDisplayConfig fills a DisplayConfig in three calls. The vectors in that structure own the
 * memory that the paths' target and detail pointers refer to, so the structure must outlive every
 * read through those pointers, and its vectors must not be resized afterwards. GetViewClone holds
 * the driver lock from the id lookup through the end of the scan.
 */
#include "NVNODDCDriver.h"

#include "NVDisplay.h"
#include "NvApiLibrary.h"
#include "SdkDebugLog.h"

#include <vector>

namespace {

constexpr const char* kNvidiaNoDdcApiName = "NV3 NODDC API";

// targets[p] and details[p] hold the target entries of path p and their details;
// paths[p].targetInfo and each target's details pointer point into them.
struct DisplayConfig {
    std::vector<NvApi::PathInfoV2> paths;
    std::vector<std::vector<NvApi::PathTargetInfoV2>> targets;
    std::vector<std::vector<NvApi::PathTargetDetails>> details;
};

// The count, then the paths to learn their target counts, then the paths with their targets.
NvApi::Status readDisplayConfig(DisplayConfig& config)
{
    CNvApiLibrary& nvapi = CNvApiLibrary::Instance();
    std::uint32_t count = 0;
    NvApi::Status status = nvapi.GetDisplayConfig(&count, nullptr);
    if (status != NvApi::kOk)
        return status;
    // Having no paths is treated as an error, so GetViewClone fails rather than reporting the
    // display as not cloned.
    if (count == 0)
        return NvApi::kError;
    NvApi::PathInfoV2 empty{};
    empty.version = NvApi::VersionOf<NvApi::PathInfoV2>(2);
    config.paths.assign(count, empty);
    status = nvapi.GetDisplayConfig(&count, config.paths.data());
    if (status != NvApi::kOk)
        return status;
    // The second call may report fewer paths than the first one counted, so all three vectors are
    // cut down to that count.
    config.paths.resize(count);
    config.targets.resize(count);
    config.details.resize(count);
    for (std::uint32_t p = 0; p < count; ++p) {
        NvApi::PathInfoV2& path = config.paths[p];
        NvApi::PathTargetDetails details{};
        details.version = NvApi::VersionOf<NvApi::PathTargetDetails>(1);
        config.details[p].assign(path.targetInfoCount, details);
        config.targets[p].assign(path.targetInfoCount, NvApi::PathTargetInfoV2{});
        for (std::uint32_t t = 0; t < path.targetInfoCount; ++t)
            config.targets[p][t].details = &config.details[p][t];
        path.targetInfo = config.targets[p].data();
    }
    return nvapi.GetDisplayConfig(&count, config.paths.data());
}

} // namespace

CNVNODDCDriver::CNVNODDCDriver()
{
    SetApiName(kNvidiaNoDdcApiName);
}

int CNVNODDCDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kNvidiaNoDdcApiName, kDriverCapsNvidiaColour);
}

bool CNVNODDCDriver::GetViewClone(VMKSDK::IDisplay* display, bool* cloned)
{
    CNVDisplay* nv = nvDisplayOf(display);
    if (!nv || !cloned)
        return false;
    Lock();
    CAutoUnlock unlock(this);
    char name[64] = {};
    GetApiName(name, sizeof name);
    DebugLog("[%s] STARTUP GETViewClone\n", name);

    std::uint32_t displayId = 0;
    NvApi::Status status = CNvApiLibrary::Instance().GetDisplayIdFromGpuAndOutputId(
        nv->VendorBlock().gpu, nv->VendorBlock().outputMask, &displayId);
    if (status != NvApi::kOk) {
        DebugLog("[%s][%s] error code: %d\n", name, "CDriver::GetViewClone", static_cast<int>(status));
        return false;
    }
    DisplayConfig config;
    status = readDisplayConfig(config);
    if (status != NvApi::kOk) {
        DebugLog("[%s][%s] error code: %d\n", name, "CDriver::GetViewClone", static_cast<int>(status));
        return false;
    }
    *cloned = false;
    for (const NvApi::PathInfoV2& path : config.paths) {
        bool shown = false;
        for (std::uint32_t t = 0; t < path.targetInfoCount; ++t)
            shown = shown || path.targetInfo[t].displayId == displayId;
        if (!shown)
            continue;
        // The first path that shows the display decides the answer: one target means extended
        // mode, two or more mean a clone group, and later paths are not examined.
        if (path.targetInfoCount < 2) {
            DebugLog("Monitor with Display Id 0x%x is in Extended MODE\n", displayId);
            break;
        }
        for (std::uint32_t t = 0; t < path.targetInfoCount; ++t)
            DebugLog("Monitors with Display Id 0x%x are in Clone MODE\n", path.targetInfo[t].displayId);
        *cloned = true;
        break;
    }
    return true;
}
