/*
 * Builds the NVIDIA display list by asking NVAPI for each physical GPU's EDID on each output bit,
 * making one display per output that answers. It keeps a copy of each output's block in a map
 * keyed by port. GetEdid reads the displays' own copies of their blocks, while AssignOutputName
 * edits the map entries through the port key. Enumeration also records each found monitor's base
 * EDID under its PnP text, so that a GPU's last output can be skipped once every monitor Windows
 * lists has been seen. Work on the map and on the display list happens under the driver's lock.
 */
#include "NVEnumDriver.h"

#include "DisplayTopology.h"
#include "EdidText.h"
#include "NVDisplay.h"
#include "NvApiLibrary.h"
#include "SdkDebugLog.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kEnumLogName = "NV2 API";
constexpr std::int32_t kNvidiaPciId = 0x10DE;
constexpr std::int32_t kChipId = 0xFACE;
constexpr int kEdidReadSize = 256;
constexpr unsigned char kEdidHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// Some GPUs hand the header back with its second byte cleared.
constexpr unsigned char kDamagedEdidHeader[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// "\\.\DISPLAY1\Monitor0" shows source "\\.\DISPLAY1".
std::string sourceOf(const std::string& monitorDeviceName)
{
    // The length check keeps a prefix-only name whole: in "\\.\DISPLAY1" the last backslash is at
    // index 3, so the string comes back unchanged instead of being cut to "\\.".
    const size_t slash = monitorDeviceName.rfind('\\');
    return slash == std::string::npos || slash < 4 ? monitorDeviceName : monitorDeviceName.substr(0, slash);
}

std::string pnpTextOf(const unsigned char* edid)
{
    // The buffer is zero-filled, so any part the call leaves unwritten reads as the end of the
    // string.
    char text[50] = {};
    GetPnPIdFromEdid(edid, text, sizeof text);
    return text;
}

} // namespace

CNVEnumDriver::CNVEnumDriver()
{
    SetApiCode(kApiNvidia);
}

CNVEnumDriver::~CNVEnumDriver()
{
    // m_initialized is set only after a successful load and is cleared by UnloadLib, so the
    // library is unloaded here only when it is still loaded.
    if (m_initialized)
        CNvApiLibrary::Instance().Unload();
}

CNVDisplay* CNVEnumDriver::nvDisplayOf(VMKSDK::IDisplay* display)
{
    return dynamic_cast<CNVDisplay*>(display);
}

sNVVendorInfo* CNVEnumDriver::outputEntryOf(VMKSDK::IDisplay* display)
{
    CNVDisplay* nv = nvDisplayOf(display);
    if (!nv)
        return nullptr;
    // The lookup is keyed by the port stored in the display's copy of the block, because the map's
    // own entries keep displayPort at zero.
    const auto found = m_outputs.find(nv->VendorBlock().displayPort);
    return found == m_outputs.end() ? nullptr : &found->second;
}

int CNVEnumDriver::fillDriverInfo(sDriverInfo* info, const char* apiName, std::uint32_t caps)
{
    if (!info)
        return 0;
    std::memset(info->apiName, 0, sizeof info->apiName);
    // After the memset, copying at most size-1 bytes leaves the last byte zero, so a long name is
    // cut but stays terminated.
    std::strncpy(info->apiName, apiName, sizeof info->apiName - 1);
    info->ApiCode = kApiNvidia;
    info->DriverCaps = caps;
    return 1;
}

std::string CNVEnumDriver::errorText(NvApi::Status status)
{
    char text[NvApi::kShortStringSize] = {};
    CNvApiLibrary::Instance().GetErrorMessage(status, text);
    // strnlen bounds the length to the buffer in case the message fills it without a terminator.
    return std::string(text, strnlen(text, sizeof text));
}

void CNVEnumDriver::updateDisplayBlock(CNVDisplay* display, const sNVVendorInfo& block)
{
    display->SetVendorInfo(&block, sizeof block);
}

bool CNVEnumDriver::LoadLib()
{
    // Unloading first also clears m_initialized, so the check below always passes and every
    // successful load enumerates the displays again.
    UnloadLib();
    const NvApi::Status status = CNvApiLibrary::Instance().Initialize();
    if (status != NvApi::kOk) {
        DebugLog("[%s][%s] NvAPI_Initialize return %s \n\n", kEnumLogName, "CDriver::LoadLib",
                 errorText(status).c_str());
        return false;
    }
    if (!m_initialized) {
        EnumerateDisplays();
        m_initialized = true;
    }
    return true;
}

bool CNVEnumDriver::UnloadLib()
{
    if (m_initialized) {
        CNvApiLibrary::Instance().Unload();
        m_initialized = false;
    }
    return true;
}

bool CNVEnumDriver::everyMonitorFound(const DisplayTopology& topology) const
{
    const auto& monitors = topology.Edids();
    // An empty monitor list never counts as complete, so the last output is still probed in that
    // case, and having fewer found entries than listed monitors fails before any lookup.
    if (monitors.empty() || m_found.size() < monitors.size())
        return false;
    return std::all_of(monitors.begin(), monitors.end(), [this](const DisplayTopology::EdidEntry& monitor) {
        const auto found = m_found.find(pnpTextOf(monitor.edid.data()));
        // Compares the stored 128-byte base block with the start of the listed monitor's EDID; a
        // matching PnP text with different bytes counts as not found.
        return found != m_found.end() && std::equal(found->second.begin(), found->second.end(), monitor.edid.begin());
    });
}

int CNVEnumDriver::EnumerateDisplays()
{
    // CAutoUnlock releases the lock on every return below, including the early return when GPU
    // enumeration fails.
    Lock();
    CAutoUnlock unlock(this);
    m_outputs.clear();
    m_found.clear();
    ClearDisplays();
    const DisplayTopology topology;

    std::uint32_t count = 0;
    const NvApi::Status status = CNvApiLibrary::Instance().EnumPhysicalGPUs(m_gpus, &count);
    if (status != NvApi::kOk) {
        m_gpuCount = 0;
        DebugLog("[%s][%s] NvAPI_Initialize return %s \n\n", kEnumLogName, "CNVEnumDriver::EnumerateDisplays",
                 errorText(status).c_str());
        return 0;
    }
    // The count is clamped so the loops never index past the end of m_gpus, even if NVAPI reports
    // more GPUs than the array holds.
    m_gpuCount = static_cast<int>(std::min<std::uint32_t>(count, NvApi::kMaxPhysicalGpus));

    int created = 0;
    for (int g = 0; g < m_gpuCount; ++g) {
        // k counts only the outputs that answered on this GPU, so ports stay dense: a GPU whose
        // outputs 0 and 3 answer gets k values of 1 and 2.
        std::uint32_t k = 1;
        for (int output = 0; output < NvApi::kOutputsPerGpu; ++output) {
            // When every listed monitor is already found, the last output is skipped, which saves
            // one EDID query per GPU.
            if (output == NvApi::kOutputsPerGpu - 1 && everyMonitorFound(topology))
                continue;
            const std::uint32_t mask = 1u << output;
            sNVVendorInfo block{};
            block.edid.version = NvApi::VersionOf<NvApi::EdidV3>(3);
            if (CNvApiLibrary::Instance().GetEdid(m_gpus[g], mask, &block.edid) != NvApi::kOk)
                continue;
            // For example, the second answering output of GPU 0 gets MakeDisplayPort(1, 2), which
            // the header's rule makes 1 + 0x20000 = 0x20001.
            const std::uint32_t port = MakeDisplayPort(static_cast<std::uint32_t>(g + 1), k);
            block.gpu = m_gpus[g];
            block.outputMask = mask;
            block.readSpeedKhz = kNvDefaultI2cSpeedKhz;
            block.writeSpeedKhz = kNvDefaultI2cSpeedKhz;
            // The map copy is stored before displayPort is set, so only the display's copy carries
            // its port.
            m_outputs[port] = block;
            block.displayPort = port;

            auto display = std::make_shared<CNVDisplay>();
            display->SetVendorInfo(&block, sizeof block);
            display->SetDriver(this);
            unsigned char edid[kEdidReadSize] = {};
            int size = kEdidReadSize;
            // A display whose EDID has no valid header is still added, but it gets no PnP entry
            // and no device name.
            if (GetEdid(display.get(), edid, &size)) {
                Edid base{};
                std::copy(edid, edid + base.size(), base.begin());
                // Entries are keyed by PnP text, so when two monitors have the same text, only the
                // later one's base block is kept.
                m_found[pnpTextOf(edid)] = base;
                std::string monitorDeviceName;
                if (topology.FindAdapter(edid, monitorDeviceName))
                    display->SetDeviceName(sourceOf(monitorDeviceName).c_str());
            }
            // Unique over all GPUs: the clone query and the callers tell displays apart by it.
            display->SetHandle(static_cast<DWORD>(created + 1));
            AddDisplay(port, display);
            ++created;
            ++k;
        }
    }
    // Counts all displays created across all GPUs, which matches the highest handle given out.
    m_displayCount = created;
    // The monitor-configuration fallback's list, when it has none yet.
    CDriver::EnumerateDisplays();
    return created > 0 ? 1 : 0;
}

bool CNVEnumDriver::GetCardInfo(int, sCardInfo* card)
{
    // m_rawI2c is reset to these defaults on every call, even when card is null or no GPU was
    // found.
    m_rawI2c = {};
    m_rawI2c.version = NvApi::VersionOf<NvApi::I2cInfoV3>(3);
    m_rawI2c.displayMask = 0xFFFFFFFFu;
    m_rawI2c.isDdcPort = 1;
    m_rawI2c.speed = NvApi::kI2cSpeedDeprecated;
    m_rawI2c.speedSetting = NvApi::kI2cSpeed100Khz;
    if (!card)
        return false;
    // The count is written before the zero check, so the caller sees 0 alongside the false result.
    card->cardCount = m_gpuCount;
    if (m_gpuCount == 0)
        return false;
    card->PciID = kNvidiaPciId;
    card->ChipID = kChipId;
    return true;
}

bool CNVEnumDriver::GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size)
{
    CNVDisplay* nv = nvDisplayOf(display);
    if (!nv || !buffer || !size)
        return false;
    unsigned char edid[kEdidReadSize];
    std::memcpy(edid, nv->VendorBlock().edid.data, sizeof edid);
    // Only the damaged header form is repaired, and only in the local copy; the display's stored
    // block keeps its original bytes.
    if (std::memcmp(edid, kDamagedEdidHeader, sizeof kDamagedEdidHeader) == 0) {
        edid[1] = 0xFF;
        DebugLog("[%s][%s] EDID header repaired\n", kEnumLogName, "CDriver::GetEdid");
        DebugLogHex(edid, kEdidReadSize);
    } else if (std::memcmp(edid, kEdidHeader, sizeof kEdidHeader) != 0) {
        return false;
    }
    // A request above 256 bytes is clamped and the clamped size is reported back; a smaller
    // request copies just that many bytes and leaves *size as given.
    if (*size > kEdidReadSize)
        *size = kEdidReadSize;
    // A zero or negative size succeeds with nothing copied.
    if (*size <= 0)
        return true;
    std::memcpy(buffer, edid, static_cast<size_t>(*size));
    return true;
}

bool CNVEnumDriver::AssignOutputName(VMKSDK::IDisplay* display, const char* name)
{
    Lock();
    CAutoUnlock unlock(this);
    sNVVendorInfo* entry = outputEntryOf(display);
    if (!entry || !name)
        return false;
    // Only the driver's map entry gets the name; the display's copy of the block is not changed.
    std::memset(entry->outputName, 0, sizeof entry->outputName);
    std::strncpy(entry->outputName, name, sizeof entry->outputName - 1);
    return true;
}
