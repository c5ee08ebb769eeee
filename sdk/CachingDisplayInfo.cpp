// The display-information getter of the display cache: properties of a display's record and of
// the EDID kept in it.
#include "Caching.h"

#include "Capstring.h"
#include "EdidProperties.h"
#include "EdidText.h"
#include "ManufacturerTable.h"
#include "MonitorVcpText.h"
#include "SdkDebugLog.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// This is the size of the name and PnP buffers that the parse functions write into with snprintf.
constexpr int kNameBufferSize = 64;

// A text field of the shared record, up to its first null byte or its end: another process may
// have left it unterminated.
template <size_t N>
std::string fieldText(const char (&field)[N])
{
    // A 32-byte field with no zero byte gives 32 characters, never more.
    return std::string(field, strnlen(field, N));
}

// Copies the text with its terminator when the buffer holds both.
int copyText(const std::string& text, char* buffer, const int* size)
{
    // A 5-character text needs `*size` of at least 6 for its terminator; a null buffer or size
    // also counts as too small.
    if (!buffer || !size || static_cast<int>(text.size()) >= *size)
        return kDisplayInfoBufferTooSmall;
    // The copy includes the terminator.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kDisplayInfoOk;
}

// As copyText, then the size becomes the text's length.
int copyTextAndLength(const std::string& text, char* buffer, int* size)
{
    const int result = copyText(text, buffer, size);
    // Only on success does `*size` drop the terminator; on failure it keeps the caller's value.
    if (result == kDisplayInfoOk)
        *size = static_cast<int>(text.size());
    return result;
}

// Copies what fits of a text into a record's field, terminated.
template <size_t N>
void storeText(char (&field)[N], const std::string& text)
{
    // N-1 leaves room for the terminator, so a 40-character text in a 32-byte field keeps 31
    // characters.
    const size_t kept = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), kept);
    field[kept] = 0;
}

} // namespace

std::string CCaching::manufacturerId(int recordIndex) const
{
    const unsigned char* edid = m_view->records[recordIndex].edid;
    // Neither the view nor the index is checked here; every caller checks both first. When byte
    // 8's masked bits are all zero, the id is "UNK".
    return (edid[8] & 0x7C) == 0 ? std::string("UNK") : EdidManufacturerId(edid);
}

bool CCaching::parseManufactureFromEDID(int recordIndex, char* name)
{
    if (!m_view || !name || recordIndex < 0 || recordIndex >= kDisplayCacheRecords)
        return false;
    DebugLog("CCaching::parseManufactureFromEDID, enter function\n");
    const std::string id = manufacturerId(recordIndex);
    DebugLog("[parseManufactureFromEDID] Working on id %s\n", id.c_str());
    const char* found = FindManufacturerName(id.c_str());
    // A name the table lacks becomes "Legacy Device", and the write never passes 64 bytes.
    std::snprintf(name, kNameBufferSize, "%s", found ? found : "Legacy Device");
    DebugLog("CCaching::parseManufactureFromEDID, finished parsing, leave function\n");
    return true;
}

bool CCaching::parsePnPIDFromEDID(int recordIndex, char* buffer)
{
    if (!m_view || !buffer || recordIndex < 0 || recordIndex >= kDisplayCacheRecords)
        return false;
    const unsigned char* edid = m_view->records[recordIndex].edid;
    // Byte 11 is printed before byte 10, so edid[10]=0x34 and edid[11]=0x12 give the id followed
    // by "1234".
    std::snprintf(buffer, kNameBufferSize, "%s%02X%02X", manufacturerId(recordIndex).c_str(), unsigned(edid[11]),
                  unsigned(edid[10]));
    return true;
}

int CCaching::monitorText(VMKSDK::IDisplay* display, sDisplayCacheEntry& record, int id, char* buffer, int* size)
{
    // Any id other than 109 or 110 reads the firmware field; answer only sends ids 109 to 111
    // here.
    std::string stored = id == kInfoVcpVersion          ? fieldText(record.vcpVersionText)
                         : id == kInfoDisplayController ? fieldText(record.displayControllerText)
                                                        : fieldText(record.firmwareVersionText);
    // An empty field has not been read yet, so the monitor is asked. The answer is stored in the
    // shared record, and later calls in any process reuse it.
    if (stored.empty()) {
        const std::optional<std::string> read = MonitorVcpText(display, id);
        if (!read)
            return kDisplayInfoNotAvailable; // asked again next time
        stored = *read;
        // The field keeps only what fits, so this first answer can be longer than later ones,
        // which come from the stored field.
        if (id == kInfoVcpVersion)
            storeText(record.vcpVersionText, stored);
        else if (id == kInfoDisplayController)
            storeText(record.displayControllerText, stored);
        else
            storeText(record.firmwareVersionText, stored);
    }
    return copyText(stored, buffer, size);
}

int CCaching::GetDisplayInfo(VMKSDK::IDisplay* display, int id, char* buffer, int* size)
{
    // The lock stays held through the whole answer, including the monitor reads and the
    // capabilities parse.
    Lock();
    CAutoUnlock unlock(this);
    if (!display)
        return kDisplayInfoUnknown;
    const int recordIndex = display->GetDisplayIndex();
    // The index comes from the display itself and must name one of the nine records.
    if (recordIndex < 0 || recordIndex >= kDisplayCacheRecords)
        return kDisplayInfoBadIndex;
    if (!m_view)
        return kDisplayInfoNotAvailable;
    return answer(display, recordIndex, id, buffer, size);
}

int CCaching::answer(VMKSDK::IDisplay* display, int recordIndex, int id, char* buffer, int* size)
{
    // This is a reference into shared memory, so the writes below (manufacturer name, monitor
    // texts) are seen by every process that maps the section.
    sDisplayCacheEntry& record = m_view->records[recordIndex];
    const unsigned char* edid = record.edid;
    switch (id) {
    case kInfoManufacturer: {
        const std::string stored = fieldText(record.manufacturerName);
        if (!stored.empty())
            return copyText(stored, buffer, size);
        char name[kNameBufferSize];
        // The index and view were checked above, so a failure here can only come from
        // parseManufactureFromEDID's own checks.
        if (!parseManufactureFromEDID(recordIndex, name))
            return kDisplayInfoNotDerivable;
        // The record's field keeps what fits of the name, terminated.
        const size_t kept = std::min(std::strlen(name), sizeof record.manufacturerName - 1);
        std::memcpy(record.manufacturerName, name, kept);
        record.manufacturerName[kept] = 0;
        // The caller gets the full name, up to 63 characters, even when the record kept less.
        return copyTextAndLength(name, buffer, size);
    }
    case kInfoSpareText: return copyText(fieldText(record.spareText230), buffer, size);
    case kInfoAdapterDeviceName: return copyText(fieldText(record.adapterDeviceName), buffer, size);
    case kInfoSpareText108: return copyText(fieldText(record.spareText352), buffer, size);
    case kInfoVcpVersion:
    case kInfoDisplayController:
    case kInfoFirmwareVersion: return monitorText(display, record, id, buffer, size);
    case kInfoMonitorName: {
        // An EDID without a monitor-name descriptor answers Unknown rather than an empty text.
        const std::optional<std::string> name = EdidDescriptorText(edid, kEdidMonitorNameTag);
        return name ? copyText(*name, buffer, size) : kDisplayInfoUnknown;
    }
    case kInfoPnpId: {
        char pnpId[kNameBufferSize];
        if (!parsePnPIDFromEDID(recordIndex, pnpId))
            return kDisplayInfoNotDerivable;
        return copyTextAndLength(pnpId, buffer, size);
    }
    case kInfoSerialNumber: return copyText(EdidSerialNumberText(edid, manufacturerId(recordIndex)), buffer, size);
    case kInfoManufactureDate:
        return copyText(EdidManufactureDateText(edid, manufacturerId(recordIndex)), buffer, size);
    case kInfoEdidVersion: {
        // The enumeration matches EDIDs with revision 4 read as 3; the monitor's own is kept.
        const unsigned revision = record.edidRevision != 0 ? record.edidRevision : edid[19];
        return copyText(EdidVersionText(edid, revision), buffer, size);
    }
    case kInfoVideoInput: return copyText(EdidVideoInputText(edid), buffer, size);
    case kInfoPreferredTiming: return copyText(EdidPreferredTimingText(edid), buffer, size);
    case kInfoScreenSize: return copyText(EdidScreenSizeText(edid), buffer, size);
    case kInfoGamma: return copyText(EdidGammaText(edid), buffer, size);
    case 126:
    case 127:
    case 128:
    case kInfoWhiteChromaticity:
        // The offset from 126 picks the chromaticity: 126 gives 0, 129 gives 3.
        return copyText(EdidChromaticityText(edid, id - kInfoRedChromaticity), buffer, size);
    case 101:
    case 102:
    case 105:
    case 107:
    case 112:
    case 113:
    case 114:
    case 115:
    // These ids are known but copy nothing, unlike unknown ids.
    case kInfoRawEdid: return kDisplayInfoNotAvailable;
    case kInfoCapabilitiesBlock:
        // Parsing fills the record's capabilities texts; the block itself is not handed out. A
        // reader of its own: the process's reader may be waiting for this cache's lock.
        if (!record.capsParsed) {
            CCapstring reader;
            reader.ParseCapabilities(display);
        }
        // The result is NotAvailable whether or not a parse ran.
        return kDisplayInfoNotAvailable;
    // This also covers ids missing from the table, such as 106 and 130.
    default: return kDisplayInfoUnknown;
    }
}
