#pragma once
// The owner of the display cache in named shared memory ("<application>_TestEnumerator_Caching",
// sDisplayCacheSection). The section keeps the default security of its creator, is zeroed only
// by the process that creates it, and every read and write of it, in any process, runs under
// the named mutex "<section name>_locker", which is this object's lock.
#include "DisplayCacheSection.h"
#include "SdkDisplayInterface.h"
#include "WaitableObject.h"

#include <string>

// Results of CCaching::GetDisplayInfo.
enum DisplayInfoResult : int {
    kDisplayInfoOk = 0,
    kDisplayInfoBadIndex = -1,      // display index 9 or above
    kDisplayInfoUnknown = -2,       // an id outside the table, or a property the record lacks
    kDisplayInfoNotAvailable = -3,  // nothing is copied
    kDisplayInfoBufferTooSmall = -4,
    kDisplayInfoNotDerivable = -5,  // manufacturer or PnP text
};

// Property ids of the display-information getter.
enum DisplayInfoId : int {
    kInfoManufacturer = 100,
    kInfoSpareText = 103,
    kInfoAdapterDeviceName = 104,
    kInfoSpareText108 = 108,
    kInfoVcpVersion = 109,
    kInfoDisplayController = 110,
    kInfoFirmwareVersion = 111,
    kInfoCapabilitiesBlock = 116,
    kInfoMonitorName = 117,
    kInfoPnpId = 118,
    kInfoSerialNumber = 119,
    kInfoManufactureDate = 120,
    kInfoEdidVersion = 121,
    kInfoVideoInput = 122,
    kInfoPreferredTiming = 123,
    kInfoScreenSize = 124,
    kInfoGamma = 125,
    kInfoRedChromaticity = 126,
    kInfoWhiteChromaticity = 129,
    kInfoRawEdid = 131,
};

class CCaching : public CWaitableObject {
public:
    static constexpr DWORD kSectionSize = sizeof(sDisplayCacheSection);

    // Creates or opens the application's section and maps it; the object is without a view
    // when that fails.
    explicit CCaching(const char* applicationName);
    // Unmaps the view and closes the section.
    ~CCaching() override;

    // The mapped section, or null.
    sDisplayCacheSection* Section() const noexcept { return m_view; }
    const std::string& SectionName() const noexcept { return m_sectionName; }
    // Whether this object created the section (and zeroed it).
    bool CreatedSection() const noexcept { return m_created; }

    // Zeroes the nine records and the display count; the adapter count and the valid flag stay.
    bool ClearCache();
    void SetDisplayCount(int count);
    // The display count, bounded to the records there are (0 to 9).
    int GetDisplayCount();

    // A property of the display's record or EDID into `buffer` of `*size` bytes (ids 100, 118:
    // `*size` becomes the text's length). Answers a DisplayInfoResult.
    int GetDisplayInfo(VMKSDK::IDisplay* display, int id, char* buffer, int* size);
    // The manufacturer name of the record's EDID into a 64-byte buffer ("Legacy Device" for an
    // id the table lacks).
    bool parseManufactureFromEDID(int recordIndex, char* name);
    // "%s%02X%02X" of the record's manufacturer id and product code into a 64-byte buffer.
    bool parsePnPIDFromEDID(int recordIndex, char* buffer);

private:
    static std::string sectionNameFor(const char* applicationName);
    // The manufacturer id of the record's EDID; "UNK" when its first letter is empty.
    std::string manufacturerId(int recordIndex) const;
    // Ids answered from the record, its EDID and the monitor; the caller holds the lock.
    int answer(VMKSDK::IDisplay* display, int recordIndex, int id, char* buffer, int* size);
    // Ids 109 to 111: the record's text, read from the monitor the first time.
    int monitorText(VMKSDK::IDisplay* display, sDisplayCacheEntry& record, int id, char* buffer, int* size);

    std::string m_sectionName;
    HANDLE m_mapping = nullptr;
    sDisplayCacheSection* m_view = nullptr;
    bool m_created = false;
};

// The process's display cache, created by the display system's initialisation; null otherwise.
extern CCaching* g_pCaching;
