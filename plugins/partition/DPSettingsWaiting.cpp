// The person's changes of custom sets that their files could not take yet: each waits, kept
// beside its file as "<file>.pending", until the file can be written, in this run or the next.
#include "DPSettings.h"

#include <DebugPrint.h>
#include <XmlFile.h>

namespace VMK {

namespace {

std::wstring besidePath(const std::wstring& path)
{
    return path + L".pending";
}

// A newer change of a set replaces the older one; sets it leaves alone keep theirs.
void takeNewer(ChangedSets& older, const ChangedSets& newer)
{
    for (size_t index = 0; index < older.size(); ++index)
        if (newer[index])
            older[index] = newer[index];
}

} // namespace

bool DPSettings::storeCustom(int monitor, const ZoneList& zones, int index)
{
    if (index < 0 || index >= kCustomSets)
        return false;
    m_custom[static_cast<size_t>(index)].set(monitor, zones);
    const std::wstring path = settingsFile(monitor);
    MapLock::Guard guard(m_waitLock);
    const auto waiting = m_waiting.find(path);
    if (waiting == m_waiting.end()) {
        if (writeFile(monitor))
            return true;
        WaitingChange change;
        change.error = GetLastError();
        change.sets[static_cast<size_t>(index)] = zones;
        keepBeside(path, change);
        m_waiting.emplace(path, change);
        return false;
    }
    // The file still owes older changes: this one goes with them, over the file as it reads now.
    ChangedSets sets;
    sets[static_cast<size_t>(index)] = zones;
    takeNewer(waiting->second.sets, sets);
    if (writeChange(path, waiting->second)) {
        m_waiting.erase(waiting);
        return true;
    }
    keepBeside(path, waiting->second);
    SetLastError(waiting->second.error);
    return false;
}

bool DPSettings::writeWaiting()
{
    MapLock::Guard guard(m_waitLock);
    for (auto change = m_waiting.begin(); change != m_waiting.end();) {
        if (writeChange(change->first, change->second)) {
            DebugPrint(L"DPSettings: the change that waited for %ls is in it now\n", change->first.c_str());
            change = m_waiting.erase(change);
        } else {
            ++change;
        }
    }
    return m_waiting.empty();
}

bool DPSettings::hasWaiting()
{
    MapLock::Guard guard(m_waitLock);
    return !m_waiting.empty();
}

DWORD DPSettings::waitingError()
{
    MapLock::Guard guard(m_waitLock);
    DWORD error = 0;
    for (const auto& [path, change] : m_waiting)
        error = error != 0 ? error : change.error;
    return error;
}

void DPSettings::restoreWaiting(int monitor)
{
    const std::wstring path = settingsFile(monitor);
    MapLock::Guard guard(m_waitLock);
    auto waiting = m_waiting.find(path);
    if (waiting == m_waiting.end()) {
        pugi::xml_document kept;
        switch (loadXmlFile(besidePath(path), kept)) {
        case XmlFileLoad::Missing:
            return;
        case XmlFileLoad::Loaded:
            if (isSettingsFile(kept))
                break;
            [[fallthrough]];
        case XmlFileLoad::Malformed:
            setXmlFileAside(L"DPSettings", besidePath(path));
            return;
        case XmlFileLoad::Unreadable:
            DebugPrint(L"DPSettings: %ls cannot be read; its change is not made yet\n", besidePath(path).c_str());
            return;
        }
        WaitingChange change;
        change.sets = readChangedSets(kept);
        if (writeChange(path, change)) {
            DebugPrint(L"DPSettings: the change kept beside %ls is in it now\n", path.c_str());
            return;
        }
        waiting = m_waiting.emplace(path, change).first;
    }
    for (int index = 0; index < kCustomSets; ++index)
        if (const auto& zones = waiting->second.sets[static_cast<size_t>(index)])
            m_custom[static_cast<size_t>(index)].set(monitor, *zones);
}

bool DPSettings::writeChange(const std::wstring& path, WaitingChange& change)
{
    pugi::xml_document stored;
    CustomSets sets;
    switch (readFileAt(path, stored)) {
    case FileState::Read:
        for (int index = 0; index < kCustomSets; ++index)
            sets[static_cast<size_t>(index)] = readCustomSet(stored, index);
        break;
    case FileState::Unreadable:
        change.error = ERROR_SHARING_VIOLATION;
        return false;
    case FileState::Absent:
        break;
    }
    for (size_t index = 0; index < sets.size(); ++index)
        if (change.sets[index])
            sets[index] = *change.sets[index];
    pugi::xml_document document;
    buildSettingsFile(sets, document);
    if (!saveXmlFile(document, path)) {
        change.error = GetLastError();
        return false;
    }
    if (!DeleteFileW(besidePath(path).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        DebugPrint(L"DPSettings: %ls could not be removed (error %lu)\n", besidePath(path).c_str(), GetLastError());
    return true;
}

void DPSettings::keepBeside(const std::wstring& path, const WaitingChange& change)
{
    pugi::xml_document document;
    buildChangedSets(change.sets, document);
    if (saveXmlFile(document, besidePath(path)))
        DebugPrint(L"DPSettings: %ls cannot take the change yet (error %lu); it waits, kept beside it\n", path.c_str(),
                   change.error);
    else
        DebugPrint(L"DPSettings: %ls cannot take the change yet (error %lu), nor can a file beside it (error %lu); "
                   L"it waits in memory\n",
                   path.c_str(), change.error, GetLastError());
}

} // namespace VMK
