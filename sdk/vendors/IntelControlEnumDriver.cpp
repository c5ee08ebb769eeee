/*
 * Finds Intel adapters and their outputs through the shared control library, and registers one
 * CIntelControlDisplay for each attached, active output that yields an EDID. EnumerateDisplays
 * acquires the library and lists devices, then outputs, with count-then-fill calls. For each
 * output it queries the pixel-pipeline blocks into m_capabilities and the display's block indices,
 * reads the EDID through the display's own block, and hands the display to the base driver.
 * m_holdsLibrary records whether this driver owes the library a release; release and clearMaps
 * undo an enumeration, and the capability and card maps are written under the driver lock.
 */
#include "IntelControlEnumDriver.h"

#include "DisplayKey.h"
#include "DisplayTopology.h"
#include "IntelControlDisplay.h"
#include "IntelControlLibrary.h"
#include "SdkDebugLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr const char* kIntelControlEnumApiName = "INTELCONTROL API";
constexpr int kControlEdidBaseBlock = 128;
constexpr int kControlEdidReadSize = 256;
constexpr int kDriverInfoVersionShort = 4;
constexpr size_t kDriverInfoShortEnd = 64;

// "\\.\DISPLAY1\Monitor0" shows source "\\.\DISPLAY1".
std::string sourceOf(const std::string& monitorDeviceName)
{
    const size_t slash = monitorDeviceName.rfind('\\');
    return slash == std::string::npos || slash < 4 ? monitorDeviceName : monitorDeviceName.substr(0, slash);
}

} // namespace

CIntelControlEnumDriver::CIntelControlEnumDriver()
{
    SetApiCode(kApiIntelControlLibrary);
    SetApiName(kIntelControlEnumApiName);
}

CIntelControlEnumDriver::~CIntelControlEnumDriver()
{
    clearMaps();
    release();
}

int CIntelControlEnumDriver::GetDriverType()
{
    return kDriverIntelControlLibrary;
}

// Null for displays of other drivers, in which case blockOf fails and GetEdid returns false.
CIntelControlDisplay* CIntelControlEnumDriver::controlDisplayOf(VMKSDK::IDisplay* display)
{
    return dynamic_cast<CIntelControlDisplay*>(display);
}

bool CIntelControlEnumDriver::blockOf(VMKSDK::IDisplay* display, sIntelControlVendorInfo& block)
{
    CIntelControlDisplay* control = controlDisplayOf(display);
    if (!control)
        return false;
    block = control->VendorBlock();
    return true;
}

// Searches the record queryCapability stored for the output and returns the first block of the
// type, with its size field set to the block's own size; false when the output was never queried
// or lacks that type.
bool CIntelControlEnumDriver::blockRecordOf(IntelControl::OutputHandle output, std::uint32_t type,
                                            IntelControl::BlockConfig& block) const
{
    const auto found = m_capabilities.find(output);
    if (found == m_capabilities.end())
        return false;
    for (const IntelControl::BlockConfig& candidate : found->second.blocks)
        if (candidate.blockType == type) {
            block = candidate;
            block.size = sizeof block;
            return true;
        }
    return false;
}

// The library is released only when this driver acquired it, but the device and output handles
// obtained through it are dropped either way.
void CIntelControlEnumDriver::release()
{
    if (m_holdsLibrary)
        CIntelControlLibrary::Instance().Release();
    m_holdsLibrary = false;
    m_devices.clear();
    m_outputs.clear();
}

void CIntelControlEnumDriver::clearMaps()
{
    Lock();
    CAutoUnlock unlock(this);
    m_cards.clear();
    m_capabilities.clear();
}

// Loading means a full enumeration, which fails when no display could be registered.
bool CIntelControlEnumDriver::LoadLib()
{
    return EnumerateDisplays() != 0;
}

bool CIntelControlEnumDriver::UnloadLib()
{
    release();
    return true;
}

IntelControl::Result CIntelControlEnumDriver::queryCapability(IntelControl::OutputHandle output,
                                                              sIntelControlVendorInfo& block)
{
    CIntelControlLibrary& library = CIntelControlLibrary::Instance();
    Capability capability;
    // Two calls are made: the first, with no block buffer, only learns numBlocks, and the second
    // fills a buffer of that many blocks.
    capability.query.size = sizeof capability.query;
    capability.query.queryType = IntelControl::kQueryCapability;
    IntelControl::Result result = library.Call("ctlPixelTransformationGetConfig", output, &capability.query);
    std::printf("End of get capability call\n");
    if (result != IntelControl::kSuccess) {
        DebugLog("[CIntelControlNODDCDriver::GetPixelCapability] ctlPixelTransformationGetConfig for query type "
                 "capability returned failure code: 0x%X\n",
                 result);
        return result;
    }
    if (capability.query.numBlocks == 0) {
        DebugLog("[CIntelControlEnumDriver::PixTxGetSetConfig] ctlPixelTransformationGetConfig for query type "
                 "capability returned number of blocks as 0\n");
        return IntelControl::kInvalidSize;
    }
    try {
        capability.blocks.assign(capability.query.numBlocks, IntelControl::BlockConfig{});
    } catch (const std::bad_alloc&) {
        std::printf("Memory allocation for PixTxCaps.pBlockConfigs failed\n");
        return IntelControl::kSuccess;
    }
    capability.query.blocks = capability.blocks.data();
    result = library.Call("ctlPixelTransformationGetConfig", output, &capability.query);
    std::printf("End of get capability call\n");
    if (result != IntelControl::kSuccess)
        DebugLog("[CIntelControlNODDCDriver::GetPixelCapability] ctlPixelTransformationGetConfig for query type "
                 "capability returned failure code: 0x%X\n",
                 result);
    // The library may report fewer blocks the second time.
    capability.blocks.resize(std::min<size_t>(capability.blocks.size(), capability.query.numBlocks));
    // The record kept in the map holds no pointer to the buffer the call wrote through.
    capability.query.blocks = nullptr;
    // Gives the index of the first block of a type, or kIntelControlNoBlock; these indices land in
    // the caller's block, which the display later carries.
    const auto indexOf = [&](std::uint32_t type) {
        for (size_t b = 0; b < capability.blocks.size(); ++b)
            if (capability.blocks[b].blockType == type)
                return static_cast<std::int32_t>(b);
        return kIntelControlNoBlock;
    };
    block.lut1dIndex = indexOf(IntelControl::kBlock1dLut);
    block.matrixIndex = indexOf(IntelControl::kBlockMatrix);
    // Set to 0 when no matrix block was found, and to the matrix index otherwise.
    block.matrixIndexAgain = block.matrixIndex == kIntelControlNoBlock ? 0 : block.matrixIndex;
    block.lut3dIndex = indexOf(IntelControl::kBlock3dLut);
    if (block.lut1dIndex == kIntelControlNoBlock)
        DebugLog("[CIntelControlEnumDriver::PixTxGetSetConfig] ctlPixelTransformationGetConfig did not report two 1D "
                 "LUT capability.\n");
    if (block.matrixIndex == kIntelControlNoBlock)
        std::printf("ctlPixelTransformationGetConfig did not report CSC capability\n");
    if (block.lut3dIndex == kIntelControlNoBlock)
        std::printf("ctlPixelTransformationGetConfig did not report 3DLUT capability\n");
    {
        Lock();
        CAutoUnlock unlock(this);
        // Stored under the lock; a later query for the same output replaces the record.
        m_capabilities[output] = std::move(capability);
    }
    // If any of the three blocks is missing the result is kSuccess; only with all three present
    // does the second call's result come back.
    const bool missing = block.lut1dIndex == kIntelControlNoBlock || block.matrixIndex == kIntelControlNoBlock ||
                         block.lut3dIndex == kIntelControlNoBlock;
    return missing ? IntelControl::kSuccess : result;
}

int CIntelControlEnumDriver::EnumerateDisplays()
{
    // A held library is released first, so that this enumeration starts from a fresh handle.
    if (m_holdsLibrary)
        release();
    // Old capability and card records and the registered displays are dropped before anything new
    // is found, so a failed enumeration leaves none of them.
    clearMaps();
    ClearDisplays();
    const DisplayTopology topology;

    CIntelControlLibrary& library = CIntelControlLibrary::Instance();
    m_lastResult = library.Acquire();
    if (m_lastResult != IntelControl::kSuccess) {
        DebugLog("[CIntelControlEnumDriver::EnumerateDisplays] ctlInit failed: %d\n", static_cast<int>(m_lastResult));
        return 0;
    }
    m_holdsLibrary = true;

    std::uint32_t count = 0;
    // Same two-call pattern: a null handle array asks only for the count.
    m_lastResult = library.Call("ctlEnumerateDevices", library.Handle(), &count,
                                static_cast<IntelControl::DeviceHandle*>(nullptr));
    if (m_lastResult != IntelControl::kSuccess || count == 0) {
        release();
        return 0;
    }
    try {
        m_devices.assign(count, nullptr);
    } catch (const std::bad_alloc&) {
        DebugLog("[CIntelControlEnumDriver::EnumerateDisplays] Malloc hDevices failed, "
                 "CTL_RESULT_ERROR_INVALID_NULL_POINTER: %d\n",
                 static_cast<int>(IntelControl::kInvalidNullPointer));
        release();
        return 0;
    }
    m_lastResult = library.Call("ctlEnumerateDevices", library.Handle(), &count, m_devices.data());
    if (m_lastResult != IntelControl::kSuccess) {
        DebugLog("ctlEnumerateDevices returned failure code: 0x%X\n", m_lastResult);
        release();
        return 0;
    }
    // Cut to the count from the second call when that is smaller.
    m_devices.resize(std::min<size_t>(m_devices.size(), count));

    // card counts only devices that report outputs, because the continue below skips its
    // increment. The port joins it with the 1-based output index, which also counts skipped
    // outputs: on the second such device, the third output gets MakeDisplayPort(2, 3).
    int card = 1;
    int devicesWithOutputs = 0;
    DWORD displayNumber = 0;
    bool registered = false;
    for (size_t d = 0; d < m_devices.size(); ++d) {
        IntelControl::DeviceHandle device = m_devices[d];
        m_outputCount = 0;
        m_lastResult = library.Call("ctlEnumerateDisplayOutputs", device, &m_outputCount,
                                    static_cast<IntelControl::OutputHandle*>(nullptr));
        if (m_lastResult != IntelControl::kSuccess || m_outputCount == 0)
            continue;
        ++devicesWithOutputs;
        // Each device with outputs gets its own handle list in m_outputs, kept until release.
        std::vector<IntelControl::OutputHandle>& outputs = m_outputs.emplace_back();
        try {
            outputs.assign(m_outputCount, nullptr);
        } catch (const std::bad_alloc&) {
            DebugLog("[CIntelControlEnumDriver::EnumerateDisplays] Malloc DisplayOutput failed, "
                     "CTL_RESULT_ERROR_INVALID_NULL_POINTER.\n");
            release();
            return 0;
        }
        m_lastResult = library.Call("ctlEnumerateDisplayOutputs", device, &m_outputCount, outputs.data());
        if (m_lastResult != IntelControl::kSuccess) {
            DebugLog("[CIntelControlEnumDriver::EnumerateDisplays] ctlEnumerateDisplayOutputs returned failure "
                     "code: 0x%X\n",
                     m_lastResult);
            release();
            return 0;
        }
        outputs.resize(std::min<size_t>(outputs.size(), m_outputCount));
        for (size_t j = 0; j < outputs.size(); ++j) {
            const std::uint32_t port =
                MakeDisplayPort(static_cast<std::uint32_t>(card), static_cast<std::uint32_t>(j + 1));
            IntelControl::DisplayProperties properties{};
            properties.size = sizeof properties;
            const IntelControl::Result read = library.Call("ctlGetDisplayProperties", outputs[j], &properties);
            if (read != IntelControl::kSuccess) {
                // The displays already registered stay; only this output is passed over.
                DebugLog("[CIntelControlEnumDriver::EnumerateDisplays] ctlGetDisplayProperties failed for display "
                         "%d: 0x%X\n",
                         static_cast<int>(j), read);
                continue;
            }
            // Both flags must be set; an output that is only attached or only active is not
            // registered.
            const std::uint32_t both = IntelControl::kOutputActive | IntelControl::kOutputAttached;
            if ((properties.displayConfigFlags & both) != both) {
                std::printf("Display %d is either not attached or not active or not both, skipping the call for "
                            "this display\n",
                            static_cast<int>(j));
                continue;
            }
            // Counted before the EDID read, so an output whose EDID fails still uses a number: if
            // the first active output fails, the next one gets handle 2.
            ++displayNumber;
            sIntelControlVendorInfo block{};
            block.device = device;
            block.output = outputs[j];
            block.displayPort = static_cast<std::int32_t>(port);
            block.lut1dIndex = kIntelControlNoBlock;
            block.matrixIndex = kIntelControlNoBlock;
            block.lut3dIndex = kIntelControlNoBlock;
            // The capability result goes to m_lastResult but does not stop registration; the
            // indices it filled go into the display's block.
            m_lastResult = queryCapability(outputs[j], block);

            auto display = std::make_shared<CIntelControlDisplay>();
            // Driver and block are set before GetEdid, because GetEdid finds the output handle
            // through the display's own block.
            display->SetDriver(this);
            display->SetVendorInfo(&block, sizeof block);
            unsigned char edid[kControlEdidReadSize] = {};
            int size = kControlEdidReadSize;
            if (!GetEdid(display.get(), edid, &size)) {
                // Only this output is passed over; the outputs after it are still registered.
                DebugLog("[CIntelControlDriver::EnumerateDisplays] Failed to get edid for enumIndex:%d \r\n",
                         static_cast<int>(j + 1));
                continue;
            }
            // The EDID and device name go into the local block, which is set on the display again
            // below, so the display's copy carries them for identityEdid.
            std::memcpy(block.edid, edid, sizeof block.edid);
            std::string monitorDeviceName;
            // The system topology is matched by EDID; with no match the display keeps no device
            // name.
            if (topology.FindAdapter(edid, monitorDeviceName)) {
                const std::string source = sourceOf(monitorDeviceName);
                display->SetDeviceName(source.c_str());
                // Copies at most size - 1 bytes; the last byte stays zero from the block's zero
                // initialisation.
                std::strncpy(block.deviceName, source.c_str(), sizeof block.deviceName - 1);
            }
            display->SetVendorInfo(&block, sizeof block);
            display->SetHandle(displayNumber);
            AddDisplay(port, display);
            registered = true;
        }
        ++card;
    }
    // Enumeration succeeds only when at least one display was registered; otherwise the library is
    // released.
    if (!registered) {
        release();
        return 0;
    }
    {
        Lock();
        CAutoUnlock unlock(this);
        // One record per device that reported outputs.
        for (int c = 0; c < devicesWithOutputs; ++c) {
            // Every record carries the same fixed ids, and the number of such devices as its
            // count.
            sCardInfo record{};
            record.PciID = kCardPciId;
            record.ChipID = kCardChipId;
            record.cardCount = devicesWithOutputs;
            m_cards.push_back(record);
        }
    }
    // The base enumeration runs only after this driver's displays and card records exist.
    CDriver::EnumerateDisplays();
    return 1;
}

// The driver lock is held for the whole read. The caller must offer at least 128 bytes; only the
// base block is returned even when the descriptor is longer, and *size becomes 128.
bool CIntelControlEnumDriver::GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size)
{
    Lock();
    CAutoUnlock unlock(this);
    DebugLog("[IntelControlEnumDriver::GetEdidData] Entering GetEdidData\n");
    sIntelControlVendorInfo block{};
    if (!buffer || !size || !blockOf(display, block) || !block.output || *size < kControlEdidBaseBlock)
        return false;
    CIntelControlLibrary& library = CIntelControlLibrary::Instance();
    IntelControl::PanelDescriptorAccess access{};
    access.size = sizeof access;
    // Block 0 is read with two calls: the first, without a data pointer, reports
    // descriptorDataSize, and the second fills a buffer of that size.
    access.operation = IntelControl::kOperationRead;
    access.blockNumber = 0;
    IntelControl::Result result = library.Call("ctlPanelDescriptorAccess", block.output, &access);
    if (result != IntelControl::kSuccess) {
        DebugLog("[CIntelControlEnumDriver::GetPanelDescriptor] ctlPanelDescriptorAccess for querying "
                 "DescriptorDataSize returned failure code: 0x%X\n",
                 result);
        return false;
    }
    std::vector<std::uint8_t> descriptor;
    try {
        descriptor.assign(access.descriptorDataSize, 0);
    } catch (const std::bad_alloc&) {
        std::printf("Memory allocation for PanelDescArgs.pDescriptorData failed");
        return false;
    }
    access.descriptorData = descriptor.data();
    result = library.Call("ctlPanelDescriptorAccess", block.output, &access);
    if (result != IntelControl::kSuccess) {
        DebugLog("[CIntelControlEnumDriver::GetPanelDescriptor] ctlPanelDescriptorAccess returned failure code: "
                 "0x%X\n",
                 result);
        return false;
    }
    // Both the reported size and the buffer must reach one base block before it is copied.
    if (access.descriptorDataSize < kControlEdidBaseBlock || descriptor.size() < kControlEdidBaseBlock)
        return false;
    std::memcpy(buffer, descriptor.data(), kControlEdidBaseBlock);
    *size = kControlEdidBaseBlock;
    return true;
}

bool CIntelControlEnumDriver::GetCardInfo(int index, sCardInfo* card)
{
    Lock();
    CAutoUnlock unlock(this);
    if (!card || m_cards.empty())
        return false;
    card->cardCount = static_cast<std::int32_t>(m_cards.size());
    // Index 0 and 1 both select the first card, and index n selects card n - 1. cardCount is
    // written before the range check, so with two cards, index 3 returns false but still reports
    // cardCount 2.
    const int position = index <= 1 ? 0 : index - 1;
    if (position >= static_cast<int>(m_cards.size())) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", index);
        DebugLog("[IntelControlDriver::GetCardInfo] Invalid Card ID(%s): %X\n", text, index);
        return false;
    }
    card->PciID = m_cards[static_cast<size_t>(position)].PciID;
    card->ChipID = m_cards[static_cast<size_t>(position)].ChipID;
    return true;
}

int CIntelControlEnumDriver::GetDriverInfo(sDriverInfo* info)
{
    if (!info)
        return 0;
    // Cleared first, so the bytes past the copied name are zero.
    std::memset(info->apiName, 0, sizeof info->apiName);
    GetApiName(info->apiName, sizeof info->apiName);
    info->ApiCode = kApiIntelControlLibrary;
    info->DriverCaps = kDriverCapsIntelControlLibrary;
    // A version-4 caller gets every byte from offset 64 to the end of sDriverInfo zeroed,
    // including any field set above that lies there.
    if (info->version == kDriverInfoVersionShort)
        std::memset(reinterpret_cast<unsigned char*>(info) + kDriverInfoShortEnd, 0,
                    sizeof(sDriverInfo) - kDriverInfoShortEnd);
    return 1;
}
