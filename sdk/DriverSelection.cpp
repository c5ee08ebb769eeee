// How the display system chooses the drivers of an enumeration.
#include "AdapterKeywords.h"
#include "Caching.h"
#include "DisplayAdapters.h"
#include "DriverFactory.h"
#include "Enumeration.h"
#include "GdiDriver.h"
#include "VMKDisplaySystem.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// Mode 1 gives the "_noddcci" names and mode 2 the "_ddcci" names. Any other mode gives the bare
// name, so mode 0 with "amd" yields "amd".
const char* modeSuffix(int ddcMode)
{
    return ddcMode == 1 ? "_noddcci" : ddcMode == 2 ? "_ddcci" : "";
}

// The first vendor word of a description, or null.
const sAdapterKeyword* firstKeyword(const std::string& description)
{
    // Keywords are tested in the order AdapterKeywords() lists them. The first listed word found
    // in the description decides, not the word that comes first in the text.
    for (const sAdapterKeyword& keyword : AdapterKeywords())
        if (DescriptionHasWord(description, keyword.word))
            return &keyword;
    return nullptr;
}

// The driver a vendor word stands for.
std::string baseNameOf(const sAdapterKeyword& keyword, const char* intelName)
{
    // Every family other than kDriverNvidia and kDriverAmd takes the caller's name, including both
    // kDriverIntelCui and kDriverIntelControlLibrary. This lets walkAdapters choose between
    // "intel" and "intelControl".
    switch (keyword.vendor) {
    case kDriverNvidia: return "nvidia";
    case kDriverAmd: return "amd";
    default: return intelName;
    }
}

} // namespace

CDriver* CVMKDisplaySystem::CreateDriver(const std::string& name)
{
    // Each lookup also calls SetCurrentDriver. The last name looked up therefore becomes current,
    // whether or not it loads or finds displays.
    CDriver* driver = DriverFactory::Get(name);
    SetCurrentDriver(name, driver);
    return driver;
}

void CVMKDisplaySystem::prepareEnumeration()
{
    // Displays and names are cleared even without a cache section; the cache itself is reset only
    // when there is one.
    ClearDisplaysAndNames();
    if (!g_pCaching || !g_pCaching->Section())
        return;
    g_pCaching->ClearCache();
    // The lock covers only the flag write and is released by CAutoUnlock at scope end. A cleared
    // cacheValid makes CEnumeration::run enumerate again instead of returning its stored count.
    g_pCaching->Lock();
    CAutoUnlock unlock(g_pCaching);
    g_pCaching->Section()->cacheValid = 0;
}

CVMKDisplaySystem::Attempt CVMKDisplaySystem::tryDriver(const std::string& base, int ddcMode,
                                                        CEnumeration& enumeration, std::string& full, bool ignoreLoad)
{
    // full is an out parameter that callers read after every outcome, failures included.
    // walkAdapters uses it to pick a retry name and to unload the failed driver.
    full = base + modeSuffix(ddcMode);
    CDriver* driver = CreateDriver(full);
    if (!driver)
        return Attempt::LoadFailed;
    // A full name that already found displays is not enumerated again, for example for a second
    // adapter of the same family.
    if (std::find(m_driverNames.begin(), m_driverNames.end(), full) != m_driverNames.end())
        return Attempt::Skipped;
    // Only what this attempt adds counts: earlier adapters' displays are in the map already.
    const int before = DisplayCount();
    // Only the "gpudriver" last resort passes ignoreLoad, so it enumerates even when LoadLib
    // fails.
    if (!driver->LoadLib() && !ignoreLoad)
        return Attempt::LoadFailed;
    sCardInfo card{};
    driver->GetCardInfo(0, &card);
    enumeration.run(driver);
    // Only the generic driver records DDC support, and only when m_ddcOnFirstRequest is false.
    if (auto* generic = dynamic_cast<CGDIDriver*>(driver); generic && !m_ddcOnFirstRequest)
        generic->RecordDdcSupport();
    // Found requires at least one new display. An attempt that reaches only displays already in
    // the map returns FoundNothing and its name is not recorded.
    if (DisplayCount() <= before)
        return Attempt::FoundNothing;
    AddDriverName(full);
    return Attempt::Found;
}

bool CVMKDisplaySystem::walkAdapters(int ddcMode, int intelChoice, bool extended)
{
    prepareEnumeration();
    std::vector<sAttachedAdapter> adapters;
    ListAttachedAdapters(adapters);
    std::vector<std::string> recognised;
    // ORs the family bits of every recognised adapter. CEnumeration uses them to tell whether more
    // than one family is present.
    std::uint32_t vendorMask = 0;
    for (const sAttachedAdapter& adapter : adapters) {
        if (const sAdapterKeyword* keyword = firstKeyword(adapter.device.DeviceString)) {
            recognised.emplace_back(adapter.device.DeviceString);
            vendorMask |= static_cast<std::uint32_t>(keyword->vendor);
        }
    }
    CEnumeration enumeration(this);
    enumeration.SetVendorMask(vendorMask);

    // Only the extended call with intelChoice 1 starts with "intel" for these families; every
    // other call starts with "intelControl".
    const char* intelName = extended && intelChoice == 1 ? "intel" : "intelControl";
    std::string full;
    // For each adapter, every matching keyword is tried in turn until one finds displays. A load
    // failure may lead to one retry under the other Intel name.
    for (const std::string& description : recognised) {
        for (const sAdapterKeyword& keyword : AdapterKeywords()) {
            if (!DescriptionHasWord(description, keyword.word))
                continue;
            const Attempt attempt = tryDriver(baseNameOf(keyword, intelName), ddcMode, enumeration, full);
            if (attempt == Attempt::Found)
                break;
            if (attempt != Attempt::LoadFailed)
                continue;
            std::string retryName;
            // In the plain walk, any failed name except "intelControl_ddcci" is retried as "intel"
            // with the same suffix; for example, a failed "nvidia_noddcci" leads to
            // "intel_noddcci". In the extended walk, only a bare "intel" (ddcMode 0) is retried,
            // as "intelControl".
            if (!extended && full != "intelControl_ddcci")
                retryName = "intel";
            else if (extended && full == "intel")
                retryName = "intelControl";
            if (retryName.empty())
                continue;
            // The failed driver is unloaded before the retry. CreateDriver returns the same cached
            // object here, and it becomes current again.
            CreateDriver(full)->UnloadLib();
            std::string retried;
            const Attempt again = tryDriver(retryName, ddcMode, enumeration, retried);
            if (again == Attempt::Found)
                break;
            // Only the plain walk unloads a retry that failed to load.
            if (again == Attempt::LoadFailed && !extended)
                CreateDriver(retried)->UnloadLib();
        }
    }

    // When no adapter was recognised, or none yielded displays, the families are tried in this
    // fixed order regardless of the descriptions.
    if (m_displays.empty())
        for (const char* name : {"amd", "nvidia", "intel", "intelControl"})
            tryDriver(name, ddcMode, enumeration, full);
    if (m_displays.empty())
        tryDriver("gpudriver", ddcMode, enumeration, full, true);
    // Every display gets its colour engine with both colour paths.
    for (auto& [key, display] : m_displays)
        display->CreateColorMath(0);
    // The cursor starts at end() here, whereas EnumeratePrimaryDisplays starts it at begin().
    m_cursor = m_displays.end();
    return !m_displays.empty();
}

bool CVMKDisplaySystem::EnumerateDisplays(int ddcMode)
{
    return walkAdapters(ddcMode, 0, false);
}

bool CVMKDisplaySystem::EnumerateDisplaysEx(int ddcMode, int intelChoice)
{
    return walkAdapters(ddcMode, intelChoice, true);
}

bool CVMKDisplaySystem::EnumeratePrimaryDisplays(int ddcMode)
{
    prepareEnumeration();
    DISPLAY_DEVICEA primary{};
    primary.cb = sizeof primary;
    GetPrimaryAdapter(primary);
    const std::string description = primary.DeviceString;
    CEnumeration enumeration(this);
    std::string full;
    for (const sAdapterKeyword& keyword : AdapterKeywords()) {
        if (!DescriptionHasWord(description, keyword.word))
            continue;
        // Every keyword outside kDriverNvidia and kDriverAmd maps to "intel" here. This path makes
        // no "intelControl" attempt and no retry.
        const std::string base = keyword.vendor == kDriverIntelCui ? "intel" : baseNameOf(keyword, "intel");
        // SetVendorMask is not called in this path. Every matching keyword is tried, even after an
        // earlier one has found displays.
        tryDriver(base, ddcMode, enumeration, full);
    }
    if (m_displays.empty())
        for (const char* name : {"amd", "nvidia", "intel"})
            tryDriver(name, ddcMode, enumeration, full);
    if (m_displays.empty())
        return false;
    m_cursor = m_displays.begin();
    return true;
}
