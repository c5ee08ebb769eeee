// The AMD colour driver's gamut, regamma, colour-temperature-source and saturation calls over ADL.
#include "AMDNODDCDriver.h"

#include "AdlLibrary.h"
#include "SdkDebugLog.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// ADL takes its gamut reference (a record of one int) by value, which is passed as the int.
using ColorCapsFunction = int (*)(int, int, int*, int*);
// ADL's gamut get and set take the same arguments; the set's record is not const in ADL either.
using GamutFunction = int (*)(int, int, int, void*);
using RegammaFunction = int (*)(int, int, void*);
using TemperatureSourceGetFunction = int (*)(int, int, int*);
using TemperatureSourceSetFunction = int (*)(int, int, int);

// The three 256-entry 16-bit ramps, 3 × 256 × 2 = 1536 bytes; both regamma record forms put them
// at offset 4, so this one count serves the plain and R1 copies alike.
constexpr int kRegammaRampBytes = static_cast<int>(sizeof(Adl::Regamma::ramp));
static_assert(kRegammaRampBytes == 1536);
// The gamut feature bits the get asks for: the source's gamut, for video content.
constexpr int kGamutGetFeature = 3;

// Prefix of every regamma status line and log entry, shared by the plain and R1 calls.
constexpr const char* kRegammaLogName = "[CAMDNODDCDriver::GetDisplayReGamma] ";

} // namespace

// True only when ADL answers kOk and the capability word has kColorSaturation set; an unknown
// display or an absent entry point gives false without calling ADL. Lock with CAutoUnlock holds
// the driver lock until each return, as in each CAMDNODDCDriver method below.
bool CAMDNODDCDriver::IsSaturationSupported(VMKSDK::IDisplay* display)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    const AdlFunctions& adl = Adl_Functions();
    if (!blockOf(display, block) || !adl.has(AdlEntry::Display_ColorCaps_Get))
        return false;
    int caps = 0;
    int valid = 0;
    const int result = adl.get<ColorCapsFunction>(AdlEntry::Display_ColorCaps_Get)(block.adapterIndex,
                                                                                    block.displayIndex, &caps, &valid);
    return result == Adl::kOk && (caps & Adl::kColorSaturation) != 0;
}

// Returns 0 and leaves record and *size untouched when either pointer is null, *size is below
// sizeof(sAmdGamutBuffer), the display has no block or the entry point is missing.
int CAMDNODDCDriver::GetDisplayGamut(VMKSDK::IDisplay* display, void* record, int* size)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    const AdlFunctions& adl = Adl_Functions();
    if (!record || !size || *size < static_cast<int>(sizeof(sAmdGamutBuffer)) || !blockOf(display, block) ||
        !adl.has(AdlEntry::Display_Gamut_Get))
        return 0;
    sAmdGamutBuffer gamut{};
    // The caller's record is copied in first, so fields it set travel to ADL, and the get's
    // feature bits are added to its feature rather than replacing it.
    std::memcpy(&gamut, record, sizeof gamut);
    gamut.data.feature |= kGamutGetFeature;
    const int result = adl.get<GamutFunction>(AdlEntry::Display_Gamut_Get)(
        block.adapterIndex, block.displayIndex, Adl::kGamutReferenceSource, &gamut.data);
    // A refused read leaves the caller's record as it was: what ADL left in ours means nothing.
    if (result != Adl::kOk) {
        DebugLog("[CAMDNODDCDriver::GetDisplayGamut] ADL_Display_Gamut_Get Failed with ADL Error %d.\n", result);
        return 0;
    }
    // The reference is stamped so that this record, handed to SetDisplayGamut, is sent under the
    // source reference it was read with.
    gamut.reference = Adl::kGamutReferenceSource;
    // On success record receives the whole buffer and *size becomes exactly its size, even when
    // the caller offered more.
    std::memcpy(record, &gamut, sizeof gamut);
    *size = static_cast<int>(sizeof gamut);
    return 1;
}

// Sends the record's own reference field rather than a fixed one; a record shorter than the whole
// buffer is refused before ADL is called.
int CAMDNODDCDriver::SetDisplayGamut(VMKSDK::IDisplay* display, const void* record, int size)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    const AdlFunctions& adl = Adl_Functions();
    if (!record || size < static_cast<int>(sizeof(sAmdGamutBuffer)) || !blockOf(display, block) ||
        !adl.has(AdlEntry::Display_Gamut_Set))
        return 0;
    sAmdGamutBuffer gamut{};
    std::memcpy(&gamut, record, sizeof gamut);
    const int result = adl.get<GamutFunction>(AdlEntry::Display_Gamut_Set)(block.adapterIndex, block.displayIndex,
                                                                              gamut.reference, &gamut.data);
    if (result != Adl::kOk) {
        DebugLog("[CAMDNODDCDriver::SetDisplayGamut] ADL_Display_Gamut_Set Failed with ADL Error %d.\n", result);
        return 0;
    }
    return 1;
}

namespace {

// The outcome lines of the regamma calls, each led by the driver's log name.
struct RegammaTexts {
    const char* missing;
    const char* failedLead;    // then the ADL error
    const char* failedEnd;
    const char* notSupported;  // ADL's "not supported" error, where it has its own line
    const char* succeeded;
};

// Only kR1Get has a notSupported line and ends failures with "!"; the others report every error as
// lead, number and end, e.g. -8 from the plain get logs "...Regamma_Get Failed with ADL Error
// -8.".
constexpr RegammaTexts kPlainSet = {"ADL_Display_Regamma_Set Failed Failed.  API is not available.\n",
                                    "ADL_Display_Regamma_Set Failed with ADL Error ", ".\n", nullptr,
                                    "ADL_Display_Regamma_Set Succeeded!\n"};
constexpr RegammaTexts kPlainGet = {"ADL_Display_Regamma_Get Failed Failed.  API is not available.\n",
                                    "ADL_Display_Regamma_Get Failed with ADL Error ", ".\n", nullptr,
                                    "ADL_Display_Regamma_Get Succeeded!\n"};
constexpr RegammaTexts kR1Set = {"ADL_Display_Regamma_R1_Set Failed Failed.  API is not available.\n",
                                 "ADL_Display_Regamma_R1_Set Failed with ADL Error ", ".\n", nullptr,
                                 "ADL_Display_Regamma_R1_Set Succeeded!\n"};
constexpr RegammaTexts kR1Get = {"ADL_Display_Regamma_R1_Get Failed Failed.  API is not available.\n",
                                 "ADL_Display_Regamma_R1_Get failed with error ", "!\n",
                                 "ADL_Display_Regamma_R1_Get failed with error ADL_ERR_NOT_SUPPORTED!\n",
                                 "ADL_Display_Regamma_R1_Get Succeeded!\n"};

// One regamma call on `record` (ADL's plain or R1 record, feature word first) with the driver
// lock held: the feature word says the ramp is to be used, the outcome becomes the status text.
int callRegamma(const sAMDVendorInfo& block, AdlEntry entry, void* record, const RegammaTexts& texts,
                       std::string& status)
{
    const AdlFunctions& adl = Adl_Functions();
    if (!adl.has(entry)) {
        status = std::string(kRegammaLogName) + texts.missing;
        DebugLog("%s", status.c_str());
        return 0;
    }
    // The feature word is overwritten on every call, the sets included, so a caller's own feature
    // word in an R1 record never reaches ADL.
    const std::int32_t feature = Adl::kRegammaUseRamp;
    std::memcpy(record, &feature, sizeof feature);
    const int result = adl.get<RegammaFunction>(entry)(block.adapterIndex, block.displayIndex, record);
    if (result != Adl::kOk) {
        // snprintf cuts anything past 159 characters; the longest shown text with its prefix stays
        // well under that.
        char line[160];
        if (texts.notSupported && result == Adl::kErrorNotSupported)
            std::snprintf(line, sizeof line, "%s%s", kRegammaLogName, texts.notSupported);
        else
            std::snprintf(line, sizeof line, "%s%s%d%s", kRegammaLogName, texts.failedLead, result, texts.failedEnd);
        status = line;
        DebugLog("%s", line);
        return 0;
    }
    // Success sets the status but, unlike the failures, is not logged.
    status = std::string(kRegammaLogName) + texts.succeeded;
    return 1;
}

// A regamma read (plain or R1 record) into the caller's ramp, which keeps its bytes unless the
// read succeeded and it has room for them.
template <class Record>
int readRegamma(const sAMDVendorInfo& block, AdlEntry entry, const RegammaTexts& texts, void* ramp, int size,
                std::string& status)
{
    // The record starts zeroed, so its coefficient area goes to ADL as zeros.
    Record record{};
    if (!callRegamma(block, entry, &record, texts, status))
        return 0;
    // A buffer under 1536 bytes still gets 1 with nothing copied, so 1 alone does not show the
    // ramp was filled.
    if (size >= kRegammaRampBytes)
        std::memcpy(ramp, record.ramp, kRegammaRampBytes);
    return 1;
}

} // namespace

// A null ramp or unknown display returns 0 before m_statusText changes; otherwise m_statusText
// holds the outcome line.
int CAMDNODDCDriver::GetDisplayReGamma(VMKSDK::IDisplay* display, void* ramp, int size)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    if (!ramp || !blockOf(display, block))
        return 0;
    return readRegamma<Adl::Regamma>(block, AdlEntry::Display_Regamma_Get, kPlainGet, ramp, size, m_statusText);
}

int CAMDNODDCDriver::SetDisplayReGamma(VMKSDK::IDisplay* display, const void* ramp)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    if (!ramp || !blockOf(display, block))
        return 0;
    Adl::Regamma record{};
    // Exactly 1536 bytes are read from ramp with no size given, so the caller's buffer must hold
    // all three ramps.
    std::memcpy(record.ramp, ramp, kRegammaRampBytes);
    return callRegamma(block, AdlEntry::Display_Regamma_Set, &record, kPlainSet, m_statusText);
}

int CAMDNODDCDriver::GetDisplayReGammaR1(VMKSDK::IDisplay* display, void* ramp, int size)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    if (!ramp || !blockOf(display, block))
        return 0;
    return readRegamma<Adl::RegammaR1>(block, AdlEntry::Display_RegammaR1_Get, kR1Get, ramp, size, m_statusText);
}

int CAMDNODDCDriver::SetDisplayReGammaR1(VMKSDK::IDisplay* display, const void* record)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    if (!record || !blockOf(display, block))
        return 0;
    Adl::RegammaR1 sent{};
    // The whole R1 record, coefficients included, comes from the caller; callRegamma replaces only
    // its feature word.
    std::memcpy(&sent, record, sizeof sent);
    return callRegamma(block, AdlEntry::Display_RegammaR1_Set, &sent, kR1Set, m_statusText);
}

// buffer gets ADL's source as an int only when size is at least sizeof(int); a smaller size still
// returns 1 after a successful read.
int CAMDNODDCDriver::GetColorTemperatureSource(VMKSDK::IDisplay* display, void* buffer, int size)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    const AdlFunctions& adl = Adl_Functions();
    if (!buffer || !blockOf(display, block) || !adl.has(AdlEntry::Display_ColorTemperatureSource_Get))
        return 0;
    int source = 0;
    const int result = adl.get<TemperatureSourceGetFunction>(AdlEntry::Display_ColorTemperatureSource_Get)(
        block.adapterIndex, block.displayIndex, &source);
    if (result != Adl::kOk)
        return 0;
    if (size >= static_cast<int>(sizeof source))
        std::memcpy(buffer, &source, sizeof source);
    return 1;
}

int CAMDNODDCDriver::SetColorTemperatureSource(VMKSDK::IDisplay* display, const void* value, int size)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    const AdlFunctions& adl = Adl_Functions();
    int source = 0;
    if (!value || size < static_cast<int>(sizeof source) || !blockOf(display, block) ||
        !adl.has(AdlEntry::Display_ColorTemperatureSource_Set))
        return 0;
    // The value is read as one int, e.g. Adl::kColorTemperatureSourceUser (64), and passed by
    // value; any ADL error becomes 0.
    std::memcpy(&source, value, sizeof source);
    const int result = adl.get<TemperatureSourceSetFunction>(AdlEntry::Display_ColorTemperatureSource_Set)(
        block.adapterIndex, block.displayIndex, source);
    return result == Adl::kOk ? 1 : 0;
}
