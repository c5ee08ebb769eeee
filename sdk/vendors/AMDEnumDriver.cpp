/*
 * Builds the AMD display list through ADL and answers the card and EDID queries on it. LoadLib
 * opens ADL and calls EnumerateDisplays, which clears every list, walks each adapter's mapped
 * displays, reads each one's EDID through GetEdid and keeps one display per distinct EDID,
 * recording its block in m_outputs and registering it with the base driver. GetEdid and blockOf
 * rely on the block that enumeration stored in each CAMDDisplay. The card records are built only
 * after enumeration found at least one output, one per adapter whose display query answered. The
 * public entry points take the driver lock for their whole run.
 */
#include "AMDEnumDriver.h"

#include "AMDDisplay.h"
#include "AdlLibrary.h"
#include "DisplayTopology.h"
#include "SdkDebugLog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Written as PciID into every card record.
constexpr std::int32_t kAmdPciId = 0x1002;
// Written as ChipID into every card record; no per-card chip is read.
constexpr std::int32_t kChipId = 0xFACE;
// The probe buffer during enumeration, room for the base block and one extension.
constexpr int kEdidReadSize = 256;
constexpr int kEdidBlock = 128;
constexpr int kMaxExtensions = 3;

using NumberOfAdaptersFunction = int (*)(int*);
using AdapterInfoFunction = int (*)(void*, int);
using DisplayInfoFunction = int (*)(int, int*, void**, int);
using EdidDataFunction = int (*)(int, int, void*);

// "\\.\DISPLAY1\Monitor0" shows source "\\.\DISPLAY1".
std::string sourceOf(const std::string& monitorDeviceName)
{
    // A backslash at index 0 to 3 lies in the "\\.\" prefix, so "\\.\DISPLAY1", whose last
    // backslash is at index 3, is returned whole, as is a name with no backslash.
    const size_t slash = monitorDeviceName.rfind('\\');
    return slash == std::string::npos || slash < 4 ? monitorDeviceName : monitorDeviceName.substr(0, slash);
}

} // namespace

CAMDEnumDriver::CAMDEnumDriver()
{
    // The same API code is stored by every driver of the family; fillDriverInfo writes it too.
    SetApiCode(kApiAmdOrGeneric);
}

CAMDEnumDriver::~CAMDEnumDriver() = default;

CAMDDisplay* CAMDEnumDriver::amdDisplayOf(VMKSDK::IDisplay* display)
{
    // Null both for a null display and for a display of another family.
    return dynamic_cast<CAMDDisplay*>(display);
}

bool CAMDEnumDriver::blockOf(VMKSDK::IDisplay* display, sAMDVendorInfo& block)
{
    CAMDDisplay* amd = amdDisplayOf(display);
    if (!amd)
        return false;
    // A copy, so the caller's block is not tied to the display's lifetime.
    block = amd->VendorBlock();
    return true;
}

int CAMDEnumDriver::fillDriverInfo(sDriverInfo* info, const char* apiName, std::uint32_t caps)
{
    if (!info)
        return 0;
    // Zeroing first and copying at most size - 1 bytes leaves the name terminated even when
    // apiName is longer.
    std::memset(info->apiName, 0, sizeof info->apiName);
    std::strncpy(info->apiName, apiName, sizeof info->apiName - 1);
    info->ApiCode = kApiAmdOrGeneric;
    // OR, so capability bits already in the record are kept.
    info->DriverCaps |= caps;
    return 1;
}

bool CAMDEnumDriver::LoadLib()
{
    AdlFunctions& adl = Adl_Functions();
    // A new load starts from a closed context: the previous one is destroyed first.
    UnloadAdl(adl);
    // A failed load, or one that left no library handle, is unloaded again before false is
    // returned.
    if (!LoadAdl(adl) || !adl.library) {
        UnloadAdl(adl);
        return false;
    }
    EnumerateDisplays();
    // A loaded library with no display still reports failure.
    return !m_outputs.empty();
}

bool CAMDEnumDriver::UnloadLib()
{
    UnloadAdl(Adl_Functions());
    return true;
}

int CAMDEnumDriver::EnumerateDisplays()
{
    Lock();
    // Releases the lock on every return and on the exception path.
    CAutoUnlock unlock(this);
    AdlFunctions& adl = Adl_Functions();
    if (!adl.library)
        return 0;
    try {
        // Everything is cleared before any ADL call, so a failure below leaves empty lists rather
        // than those of an earlier run.
        m_outputs.clear();
        m_cards.clear();
        m_cloneConfig = {};
        m_extendedConfig = {};
        ClearDisplays();
        const DisplayTopology topology;

        // A context is created on each enumeration.
        if (AdlCreateContext(adl) != Adl::kOk) {
            DebugLog("[CAti3Driver::EnumerateDisplays] ADL Initialization Error!\n");
            return 0;
        }
        int count = 0;
        if (!adl.has(AdlEntry::Adapter_NumberOfAdapters_Get) ||
            adl.get<NumberOfAdaptersFunction>(AdlEntry::Adapter_NumberOfAdapters_Get)(&count) != Adl::kOk) {
            DebugLog("[CAti3Driver::EnumerateDisplays] Cannot get the number of adapters!\n");
            return 0;
        }
        // A negative count is treated as zero adapters.
        m_adapterCount = std::max(count, 0);
        std::vector<Adl::AdapterInfo> adapters(static_cast<size_t>(m_adapterCount));
        // The adapter records are requested by byte size; their result is not read in this method.
        if (m_adapterCount > 0 && adl.has(AdlEntry::Adapter_AdapterInfo_Get))
            adl.get<AdapterInfoFunction>(AdlEntry::Adapter_AdapterInfo_Get)(
                adapters.data(), static_cast<int>(adapters.size() * sizeof(Adl::AdapterInfo)));

        std::vector<std::vector<unsigned char>> edidsFound;
        // Counts only adapters whose display query answered, from 1, so a silent adapter leaves no
        // gap in the port numbers.
        int card = 1;
        int answering = 0;
        // Display handles are numbered from 1 over the displays actually kept.
        DWORD displayNumber = 1;
        for (int a = 0; a < m_adapterCount; ++a) {
            int displayCount = 0;
            void* records = nullptr;
            if (!adl.has(AdlEntry::Display_DisplayInfo_Get) ||
                adl.get<DisplayInfoFunction>(AdlEntry::Display_DisplayInfo_Get)(a, &displayCount, &records, 0) !=
                    Adl::kOk) {
                // Freed even on failure, in case ADL allocated before failing.
                AdlMemoryFree(records);
                continue;
            }
            ++answering;
            const auto* infos = static_cast<const Adl::DisplayInfo*>(records);
            for (int d = 0; d < displayCount && infos; ++d) {
                const Adl::DisplayInfo& info = infos[d];
                // Skips unmapped displays and records that belong to another adapter index.
                if (!(info.infoValue & Adl::kDisplayInfoMapped) || info.displayId.logicalAdapterIndex != a)
                    continue;
                sAMDVendorInfo block{};
                block.adapterIndex = a;
                block.displayIndex = info.displayId.logicalIndex;
                block.displayType = info.displayType;
                block.readSpeedKhz = kAmdDefaultI2cSpeedKhz;
                block.writeSpeedKhz = kAmdDefaultI2cSpeedKhz;
                auto display = std::make_shared<CAMDDisplay>();
                display->SetDriver(this);
                // Stored before GetEdid, which finds the adapter and display index through this
                // block.
                display->SetVendorInfo(&block, sizeof block);

                std::vector<unsigned char> edid(kEdidReadSize);
                int size = kEdidReadSize;
                // A display whose EDID cannot be read is dropped.
                if (!GetEdid(display.get(), edid.data(), &size))
                    continue;
                edid.resize(static_cast<size_t>(size));
                // A monitor reported again under another adapter index gives the same EDID bytes
                // and is skipped, so the first adapter to report it keeps it.
                if (std::find(edidsFound.begin(), edidsFound.end(), edid) != edidsFound.end())
                    continue;
                edidsFound.push_back(edid);

                std::memcpy(block.edid, edid.data(), std::min<size_t>(edid.size(), sizeof block.edid));
                // With the header's formula, the second answering adapter and logical index 0 give
                // 2 + 0x10000 = 0x10002.
                block.displayPort = MakeDisplayPort(static_cast<std::uint32_t>(card),
                                                    static_cast<std::uint32_t>(block.displayIndex + 1));
                // Stored again now that the EDID and port are known.
                display->SetVendorInfo(&block, sizeof block);
                m_outputs[block.displayPort] = block;
                std::string monitorDeviceName;
                if (topology.FindAdapter(edid.data(), monitorDeviceName))
                    display->SetDeviceName(sourceOf(monitorDeviceName).c_str());
                display->SetHandle(displayNumber++);
                AddDisplay(block.displayPort, display);
            }
            AdlMemoryFree(records);
            // Reached only for adapters whose display query answered, even when none of their
            // displays was kept.
            ++card;
        }
        // All card records are alike and each carries the number of answering adapters; none are
        // made when no display was kept.
        if (!m_outputs.empty())
            for (int c = 0; c < answering; ++c) {
                sCardInfo record{};
                record.PciID = kAmdPciId;
                record.ChipID = kChipId;
                record.cardCount = answering;
                m_cards.push_back(record);
            }
        CDriver::EnumerateDisplays();
        return m_outputs.empty() ? 0 : 1;
    } catch (...) {
        DebugLog("[CAti3Driver::EnumerateDisplays] exception!!!\n");
        return 0;
    }
}

bool CAMDEnumDriver::GetCardInfo(int index, sCardInfo* card)
{
    Lock();
    CAutoUnlock unlock(this);
    if (!card)
        return false;
    // The count is written even when the index is rejected.
    card->cardCount = static_cast<std::int32_t>(m_cards.size());
    // With two cards, index 2 gives position 1 and index 3 gives position 2, which fails.
    const int position = index <= 1 ? 0 : index - 1;
    if (position >= static_cast<int>(m_cards.size())) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", index);
        DebugLog("[CAMDDriver::GetCardInfo] Invalid Card Index(%s): %X\n", text, index);
        return false;
    }
    card->PciID = m_cards[static_cast<size_t>(position)].PciID;
    card->ChipID = m_cards[static_cast<size_t>(position)].ChipID;
    return true;
}

bool CAMDEnumDriver::GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size)
{
    Lock();
    CAutoUnlock unlock(this);
    try {
        sAMDVendorInfo block{};
        AdlFunctions& adl = Adl_Functions();
        if (!buffer || !size || !blockOf(display, block) || !adl.has(AdlEntry::Display_EdidData_Get))
            return false;
        const auto read = adl.get<EdidDataFunction>(AdlEntry::Display_EdidData_Get);
        // The caller's room in bytes; *size is replaced by the bytes written.
        const int capacity = *size;
        Adl::EdidData record{};
        record.size = sizeof record;
        record.blockIndex = 0;
        // On a failed base read the caller sees size 0.
        if (read(block.adapterIndex, block.displayIndex, &record) != Adl::kOk) {
            *size = 0;
            return false;
        }
        // A capacity under 128 copies only that many bytes of the base block, and no extension is
        // read; a negative capacity copies nothing.
        int delivered = std::min(std::max(capacity, 0), kEdidBlock);
        std::memcpy(buffer, record.data, static_cast<size_t>(delivered));
        // Byte 126 of an EDID base block holds its extension count; at most three are read.
        const int extensions = std::min<int>(record.data[126], kMaxExtensions);
        // Each further block needs the previous ones delivered whole and 128 more bytes of room:
        // capacity 256 with one extension gives 256 bytes, capacity 200 gives 128.
        for (int e = 1; e <= extensions && delivered == e * kEdidBlock && capacity - delivered >= kEdidBlock; ++e) {
            Adl::EdidData extension{};
            extension.size = sizeof extension;
            extension.blockIndex = e;
            if (read(block.adapterIndex, block.displayIndex, &extension) != Adl::kOk)
                break;
            std::memcpy(buffer + delivered, extension.data, kEdidBlock);
            delivered += kEdidBlock;
        }
        *size = delivered;
        return true;
    } catch (...) {
        DebugLog("[CAti3Driver::GetEdid] exception!!!\n");
        return false;
    }
}
