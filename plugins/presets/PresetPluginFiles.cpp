// The display preset files and the export files of the preset plug-in, on its thread, and the
// changes that wait for a preset file: one keeper per file for the whole run, so that a monitor
// away keeps what waits for its file, retried on this thread and written once more at exit.
#include "PresetPlugin.h"

#include "PresetChanges.h"
#include "PresetDocuments.h"
#include "PresetImportEventArgs.h"

#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IDisplay.h>
#include <IExecute.h>
#include <IProduct.h>
#include <IVMKThread.h>
#include <IStorage.h>
#include <PathComponent.h>
#include <StoreFileRead.h>
#include <XmlFile.h>

#include <map>
#include <utility>
#include <vector>

namespace VMK {

namespace {

// Writes the set as the display preset file at `path`: ERROR_SUCCESS, or the system's error of
// the write that failed (logged).
DWORD writePresetFile(const std::wstring& path, const DisplayPresets& presets)
{
    pugi::xml_document document;
    buildPresetFile(presets, document);
    if (saveXmlFile(document, path))
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    DebugPrint(L"PresetPlugin: %ls could not be written (error %lu)\n", path.c_str(), static_cast<unsigned long>(error));
    return error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
}

// Saved over blind, a file that could not be read would lose the person's presets: the changes
// wait until it can be.
SaveAnswer keepWhileHeld(const std::wstring& path, WaitingChanges& changes)
{
    DebugPrint(L"PresetPlugin: %ls still cannot be read; it was not saved, and the presets changed meanwhile wait "
               L"for it\n",
               path.c_str());
    return changes.keep(ERROR_SHARING_VIOLATION);
}

} // namespace

IStorage* PresetPlugin::storage()
{
    return dynamic_cast<IStorage*>(product());
}

std::wstring PresetPlugin::filePath(int display)
{
    std::wstring path;
    if (m_filePaths.get(display, path))
        return path;
    DisplayInfo record;
    IStorage* settings = storage();
    if (m_displays == nullptr || settings == nullptr || !dependenciesUsable() ||
        !m_displays->getDisplayInfo(static_cast<DWORD>(display), record))
        return {};
    std::wstring folder;
    settings->getFolder(IStorage::kUserDataFolder, folder);
    if (folder.empty())
        return {};
    // The monitor names its own file: whatever its EDID holds stays one name in this folder.
    path = folder + L"\\" + safePathComponent(record.modelId + record.serialNumber) + kFileExtension;
    m_filePaths.set(display, path);
    return path;
}

StoreFileRead PresetPlugin::readFile(const std::wstring& path, DisplayPresets& presets)
{
    if (path.empty())
        return StoreFileRead::Absent;
    pugi::xml_document document;
    // A file that does not parse is kept for the user (or support) to mend: a fresh file takes
    // its place.
    const StoreFileRead read = readStoreFile(L"PresetPlugin", path, document);
    if (read == StoreFileRead::Read) {
        size_t left = 0;
        DisplayPresets capped = readPresetFile(document, &left);
        // Written by hand, or before presets had caps: what the monitor cannot keep stays in a
        // copy, as the next save writes what it keeps. Without the copy the file counts as held,
        // so that no save writes the capped set over it.
        if (left != 0) {
            const std::wstring copy = path + L".bad";
            const bool copied = CopyFileW(path.c_str(), copy.c_str(), FALSE);
            DebugPrint(L"PresetPlugin: %ls holds %u presets beyond the %u of up to %u values a monitor keeps; %ls\n",
                       path.c_str(), static_cast<unsigned>(left), static_cast<unsigned>(DisplayPresets::kMostPresets),
                       static_cast<unsigned>(DisplayPresets::kMostPairs),
                       copied ? (L"the whole file was copied to " + copy).c_str()
                              : L"it could not be copied aside and is left as it is");
            if (!copied)
                return StoreFileRead::Held;
        }
        presets = std::move(capped);
    }
    return read;
}

WaitingChanges& PresetPlugin::changesOf(const std::wstring& path)
{
    std::lock_guard guard(m_filesLock);
    std::unique_ptr<PresetFile>& file = m_files[path];
    if (!file) {
        file = std::make_unique<PresetFile>(path);
        file->changes.acceptOlderForm(&takeOlderPresetSideFile);
        file->changes.setWriter({[this] { return dynamic_cast<IExecute*>(product()); },
                                 [this](std::shared_ptr<IVMKJob> job) {
                                     return m_jobs.post(dynamic_cast<IExecute*>(product()), std::move(job), nullptr,
                                                        IVMKThread::kPostPriority);
                                 },
                                 [this, path] { writeWaiting(path); }});
    }
    return file->changes;
}

WaitingChanges* PresetPlugin::changesOfDisplay(int display)
{
    const std::wstring path = filePath(display);
    return path.empty() ? nullptr : &changesOf(path);
}

int PresetPlugin::shownDisplayOf(const std::wstring& path)
{
    std::map<int, std::wstring> paths;
    m_filePaths.copyTo(paths);
    for (const auto& [display, shown] : paths) {
        DisplayPresets presets;
        if (shown == path && presetsOf(display, presets))
            return display;
    }
    return 0;
}

StoreFileRead PresetPlugin::loadDisplay(int display, const std::wstring& path, WaitingChanges& changes, size_t& made)
{
    DisplayPresets presets;
    const StoreFileRead read = readFile(path, presets);
    made = showWithWaiting(display, path, changes, std::move(presets), read != StoreFileRead::Held);
    return read;
}

size_t PresetPlugin::showWithWaiting(int display, const std::wstring& path, WaitingChanges& changes,
                                     DisplayPresets presets, bool fileRead)
{
    auto held = changes.hold();
    PresetChangeTarget target(presets);
    const size_t made = changes.replay(target, fileRead);
    // The file filled up since: what finds no room there is not kept.
    if (target.unplaced() != 0)
        DebugPrint(L"PresetPlugin: %u presets that waited for %ls found no room beside its %u; they were not kept\n",
                   static_cast<unsigned>(target.unplaced()), path.c_str(),
                   static_cast<unsigned>(DisplayPresets::kMostPresets));
    storePresets(display, presets);
    return made;
}

SaveAnswer PresetPlugin::writeFile(int display, WaitingChanges::Mark* copied)
{
    const std::wstring path = filePath(display);
    DisplayPresets presets;
    if (path.empty() || !presetsOf(display, presets))
        return SaveAnswer::refused(ERROR_PATH_NOT_FOUND);
    WaitingChanges& changes = changesOf(path);
    if (!changes.fileRead()) {
        size_t made = 0;
        if (loadDisplay(display, path, changes, made) == StoreFileRead::Held)
            return keepWhileHeld(path, changes);
    }
    WaitingChanges::Mark mark = 0;
    {
        auto held = changes.hold();
        mark = changes.mark();
        presetsOf(display, presets);
    }
    if (copied != nullptr)
        *copied = mark;
    const DWORD error = writePresetFile(path, presets);
    if (error == ERROR_SUCCESS) {
        changes.taken(mark);
        return SaveAnswer::written();
    }
    // A refusal is told with the system's reason even while earlier changes wait: those stay
    // kept beside the file and tried again.
    const SaveAnswer answer = FailedWriteAnswer(path, error);
    return answer.isWaiting() ? changes.keep(error) : answer;
}

SaveAnswer PresetPlugin::writeAway(const std::wstring& path, WaitingChanges& changes)
{
    DisplayPresets presets;
    if (readFile(path, presets) == StoreFileRead::Held)
        return keepWhileHeld(path, changes);
    WaitingChanges::Mark mark = 0;
    {
        auto held = changes.hold();
        PresetChangeTarget target(presets);
        changes.replay(target);
        mark = changes.mark();
    }
    if (const DWORD error = writePresetFile(path, presets); error != ERROR_SUCCESS)
        return changes.keep(error);
    changes.taken(mark);
    DebugPrint(L"PresetPlugin: %ls is written with the changes made before its monitor went away\n", path.c_str());
    return SaveAnswer::written();
}

void PresetPlugin::returnToFile(int display, WaitingChanges::Mark refused)
{
    const std::wstring path = filePath(display);
    if (path.empty())
        return;
    WaitingChanges& changes = changesOf(path);
    DisplayPresets stored;
    const StoreFileRead read = readFile(path, stored);
    auto held = changes.hold();
    // The refused changes are dropped, not undone by changes of their own: noted, the file's old
    // records would be made again over whatever the file holds by then.
    changes.refused(refused);
    DisplayPresets presets;
    if (read == StoreFileRead::Held || !presetsOf(display, presets))
        return;
    showWithWaiting(display, path, changes, std::move(stored), true);
}

SaveAnswer PresetPlugin::saveAsked(int display)
{
    WaitingChanges::Mark copied = 0;
    const SaveAnswer answer = writeFile(display, &copied);
    // The list shows what the file keeps, with the changes that wait for it, not a change that
    // is gone once the program ends.
    if (answer.isRefused())
        returnToFile(display, copied);
    tell(filePath(display), display, answer, true);
    return answer;
}

void PresetPlugin::writeWaiting(const std::wstring& path)
{
    const int display = shownDisplayOf(path);
    const SaveAnswer answer = display != 0 ? writeFile(display) : writeAway(path, changesOf(path));
    if (answer.isWritten())
        DebugPrint(L"PresetPlugin: %ls is free again; the changes that waited were written\n", path.c_str());
    tell(path, display, answer, false);
}

void PresetPlugin::writeBeforeExit()
{
    std::vector<WaitingChanges*> files;
    {
        std::lock_guard guard(m_filesLock);
        for (const auto& entry : m_files)
            files.push_back(&entry.second->changes);
    }
    for (WaitingChanges* changes : files)
        changes->atExit();
}

void PresetPlugin::tell(const std::wstring& path, int display, SaveAnswer answer, bool asked)
{
    {
        std::lock_guard guard(m_filesLock);
        const auto file = m_files.find(path);
        if (file == m_files.end())
            return;
        const bool changed = file->second->told.outcome != answer.outcome;
        file->second->told = answer;
        if (!asked && !changed)
            return;
    }
    if (answer.isWaiting())
        DebugPrint(L"PresetPlugin: the changes of %ls wait until it is free; it is tried again every %u ms\n",
                   path.c_str(), WaitingChangesRetry::kIntervalMs);
    if (product() == nullptr || display == 0)
        return;
    PresetFileEventArgs outcome(display, answer);
    product()->fireDataEvent(kPresetPluginId, &outcome);
}

SaveAnswer PresetPlugin::fileAnswer(int display)
{
    std::wstring path;
    if (!m_filePaths.get(resolve(display), path))
        return SaveAnswer::written();
    std::lock_guard guard(m_filesLock);
    const auto file = m_files.find(path);
    return file == m_files.end() ? SaveAnswer::written() : file->second->told;
}

bool PresetPlugin::saveFile(int display, IWorkToken*)
{
    return saveAsked(display).isWritten();
}

void PresetPlugin::importNow(std::wstring path, int display)
{
    pugi::xml_document document;
    // The pages tell the user when a file held no presets, instead of leaving them waiting.
    if (loadXmlFile(path, document) != XmlFileLoad::Loaded) {
        DebugPrint(L"PresetPlugin: %ls cannot be read as XML; nothing was imported\n", path.c_str());
        publish(kImportFailedKey);
        return;
    }
    PresetImportEventArgs completed;
    {
        WaitingChanges* changes = changesOfDisplay(display);
        auto held = changes ? changes->hold() : std::unique_lock<std::recursive_mutex>();
        DisplayPresets presets;
        presetsOf(display, presets);
        const DisplayPresets before = presets;
        if (!importPresetFile(document, presets, &completed.left)) {
            DebugPrint(L"PresetPlugin: %ls holds no presets it can import\n", path.c_str());
            publish(kImportFailedKey);
            return;
        }
        if (completed.left != 0)
            DebugPrint(L"PresetPlugin: the monitor had no room for %u presets of %ls\n",
                       static_cast<unsigned>(completed.left), path.c_str());
        storePresets(display, presets);
        if (changes)
            noteDifferences(*changes, before, presets);
    }
    // Told as the import ends, before any write: the write that keeps the presets tells its own.
    if (product() != nullptr)
        product()->fireDataEvent(kPresetPluginId, &completed);
}

void PresetPlugin::exportNow(std::wstring path, std::list<std::wstring> names, int display)
{
    DisplayPresets presets;
    DisplayInfo record;
    if (!presetsOf(display, presets) || m_displays == nullptr || !dependenciesUsable() ||
        !m_displays->getDisplayInfo(static_cast<DWORD>(display), record)) {
        publish(kExportFailedKey);
        return;
    }
    pugi::xml_document document;
    buildExportFile(presets, record.modelId, names, document);
    if (!saveXmlFile(document, path)) {
        DebugPrint(L"PresetPlugin: the export to %ls could not be written\n", path.c_str());
        publish(kExportFailedKey);
        return;
    }
    publish(kExportDoneKey);
}

} // namespace VMK
