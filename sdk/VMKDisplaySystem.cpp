/*
 * Keeps the drivers' displays in a key-ordered map with a cursor for the first, next, previous and
 * last walk, plus the found driver names and the driver tried last. Initialize and Release create
 * and free the process-wide logs, cache and g_pCapstring object.
 */
#include "VMKDisplaySystem.h"

#include "Caching.h"
#include "Capstring.h"
#include "Driver.h"
#include "SdkApplication.h"
#include "SdkLog.h"

#include <cstring>

CVMKDisplaySystem* g_displaySystem = nullptr;

namespace {

constexpr int kDriverNameEntrySize = 200;

// The process-wide services of one initialisation, freed by Release or a later Initialize.
void releaseServices()
{
    // Deleting null does nothing, so this also runs before the first Initialize and twice in a
    // row.
    delete g_pProtocolLog;
    g_pProtocolLog = nullptr;
    delete g_pCallLog;
    g_pCallLog = nullptr;
    delete g_pCaching;
    g_pCaching = nullptr;
    // The reader's mutex is closed once, by the reader itself.
    delete g_pCapstring;
    g_pCapstring = nullptr;
}

} // namespace

// The cursor starts at the end position, so GetCurrentDisplay answers null until a display is
// chosen.
CVMKDisplaySystem::CVMKDisplaySystem() : m_cursor(m_displays.end()) {}

CVMKDisplaySystem::~CVMKDisplaySystem()
{
    if (g_displaySystem == this)
        g_displaySystem = nullptr;
}

int CVMKDisplaySystem::Initialize(const char* applicationName)
{
    releaseServices();
    g_pProtocolLog = new SdkLog;
    g_pCallLog = new SdkLog;
    SdkApplication::SetName(applicationName);
    g_pCaching = new CCaching(SdkApplication::Name());
    g_pCapstring = new CCapstring;
    return 1;
}

void CVMKDisplaySystem::Release()
{
    releaseServices();
    // The object must come from new; nothing touches a member after this.
    delete this;
}

bool CVMKDisplaySystem::GetDriverNames(std::vector<std::string>& names)
{
    names.insert(names.end(), m_driverNames.begin(), m_driverNames.end());
    return !m_driverNames.empty();
}

bool CVMKDisplaySystem::GetDriverNameArray(char (*names)[200], int& count)
{
    // count goes in as the array's capacity and comes out as the number of names: with count 2 and
    // 3 names, 2 entries are written and count becomes 3.
    const size_t capacity = count > 0 ? static_cast<size_t>(count) : 0;
    for (size_t i = 0; i < m_driverNames.size() && i < capacity && names; ++i)
        std::memcpy(names[i], m_driverNames[i].data(),
                    std::min(m_driverNames[i].size(), static_cast<size_t>(kDriverNameEntrySize)));
    count = static_cast<int>(m_driverNames.size());
    return !m_driverNames.empty();
}

int CVMKDisplaySystem::GetDriverInfo(sDriverInfo* info)
{
    if (m_currentDriverName.empty() || !m_currentDriver)
        return 0;
    return m_currentDriver->GetDriverInfo(info);
}

VMKSDK::IDisplay* CVMKDisplaySystem::GetNextDisplay()
{
    if (m_displays.empty() || m_cursor == m_displays.end())
        return nullptr;
    // On the last display the cursor stays put and null comes back, so a forward walk ends there.
    const auto next = std::next(m_cursor);
    if (next == m_displays.end())
        return nullptr;
    m_cursor = next;
    return m_cursor->second.get();
}

VMKSDK::IDisplay* CVMKDisplaySystem::GetPreviousDisplay()
{
    // From the end position, left by removal or clearing, one step back lands on the last display.
    if (m_displays.empty() || m_cursor == m_displays.begin())
        return nullptr;
    --m_cursor;
    return m_cursor->second.get();
}

VMKSDK::IDisplay* CVMKDisplaySystem::GetFirstDisplay()
{
    // On an empty map begin equals end, which GetCurrentDisplay reads as no display.
    m_cursor = m_displays.begin();
    return m_displays.empty() ? nullptr : m_cursor->second.get();
}

VMKSDK::IDisplay* CVMKDisplaySystem::GetLastDisplay()
{
    if (m_displays.empty())
        return nullptr;
    m_cursor = std::prev(m_displays.end());
    return m_cursor->second.get();
}

VMKSDK::IDisplay* CVMKDisplaySystem::GetCurrentDisplay()
{
    return m_cursor == m_displays.end() ? nullptr : m_cursor->second.get();
}

int CVMKDisplaySystem::GetDisplayCount(int& count)
{
    if (m_displays.empty())
        return 0;
    count = static_cast<int>(m_displays.size());
    return 1;
}

int CVMKDisplaySystem::SelectDisplay(VMKSDK::IDisplay* display)
{
    for (auto entry = m_displays.begin(); entry != m_displays.end(); ++entry) {
        if (entry->second.get() == display) {
            m_cursor = entry;
            return 1;
        }
    }
    return 0;
}

VMKSDK::IDisplay* CVMKDisplaySystem::FindDisplay(unsigned port, int driverType)
{
    const auto found = m_displays.find(MakeDisplayKey(port, driverType));
    if (found == m_displays.end())
        return nullptr;
    m_cursor = found;
    return found->second.get();
}

int CVMKDisplaySystem::RemoveDisplaysOfType(int driverType)
{
    bool removed = false;
    for (auto entry = m_displays.begin(); entry != m_displays.end();) {
        if (entry->second->GetDriverType() == driverType) {
            entry = m_displays.erase(entry);
            removed = true;
        } else {
            ++entry;
        }
    }
    // The cursor may have named an erased entry, so it is reset.
    m_cursor = m_displays.end();
    // Answers 0 only when nothing of that type was found and other displays remain.
    return removed || m_displays.empty() ? 1 : 0;
}

void CVMKDisplaySystem::InsertDisplay(DisplayKey key, std::shared_ptr<VMKSDK::IDisplay> display)
{
    // Null displays are skipped; emplace keeps the existing entry for a taken key.
    if (display)
        m_displays.emplace(key, std::move(display));
}

void CVMKDisplaySystem::ClearDisplaysAndNames()
{
    m_displays.clear();
    // clear leaves the old cursor dangling, so it moves to the new end.
    m_cursor = m_displays.end();
    m_driverNames.clear();
}

void CVMKDisplaySystem::AddDriverName(const std::string& name)
{
    m_driverNames.push_back(name);
}

void CVMKDisplaySystem::SetCurrentDriver(const std::string& name, CDriver* driver)
{
    m_currentDriverName = name;
    m_currentDriver = driver;
}
