// The display preset files and the export files of the preset plug-in, on its thread.
#include "PresetPlugin.h"

#include "PresetDocuments.h"
#include "PresetImportEventArgs.h"

#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IDisplay.h>
#include <IProduct.h>
#include <IStorage.h>
#include <PathComponent.h>
#include <StoreFileRead.h>
#include <XmlFile.h>

#include <utility>

namespace VMK {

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

void PresetPlugin::takeSessionPresets(const std::wstring& path, const DisplayPresets& session, DisplayPresets& stored)
{
    std::list<std::wstring> names;
    session.getUserNames(names);
    size_t unplaced = 0;
    for (const std::wstring& name : names) {
        VcpPairs pairs;
        session.getPairs(name, pairs);
        if (!stored.setPairs(name, pairs))
            ++unplaced;
    }
    // The file filled up while it could not be read: what found no room there is not kept.
    if (unplaced != 0)
        DebugPrint(L"PresetPlugin: %u presets made while %ls could not be read found no room beside its %u; they "
                   L"were not kept\n",
                   static_cast<unsigned>(unplaced), path.c_str(), static_cast<unsigned>(DisplayPresets::kMostPresets));
    std::wstring defaultName;
    if (session.getDefaultPreset(defaultName))
        stored.setDefaultPreset(defaultName);
}

bool PresetPlugin::readHeldFile(const std::wstring& path, DisplayPresets& presets)
{
    if (!m_heldFiles.contains(path))
        return true;
    DisplayPresets stored;
    switch (readFile(path, stored)) {
    case StoreFileRead::Held:
        DebugPrint(L"PresetPlugin: %ls still cannot be read; it was not saved, and the presets changed meanwhile "
                   L"wait in memory for a later save\n",
                   path.c_str());
        return false;
    case StoreFileRead::Read:
        takeSessionPresets(path, presets, stored);
        presets = stored;
        DebugPrint(L"PresetPlugin: %ls can be read again; the presets changed meanwhile were added to it\n",
                   path.c_str());
        break;
    case StoreFileRead::Absent:
        break;
    }
    m_heldFiles.erase(path);
    return true;
}

PresetFileWrite PresetPlugin::writeSet(const std::wstring& path, DisplayPresets& presets)
{
    // Saved over blind, a file that could not be read would lose the person's presets.
    if (!readHeldFile(path, presets)) {
        putOff(path);
        return PresetFileWrite::Waiting;
    }
    pugi::xml_document document;
    buildPresetFile(presets, document);
    if (saveXmlFile(document, path)) {
        noLongerWaiting(path);
        return PresetFileWrite::Written;
    }
    const DWORD error = GetLastError();
    const PresetFileWrite outcome = presetFileWriteOf(error);
    DebugPrint(L"PresetPlugin: %ls could not be written (error %lu)\n", path.c_str(), static_cast<unsigned long>(error));
    if (outcome == PresetFileWrite::Waiting)
        putOff(path);
    return outcome;
}

PresetFileWrite PresetPlugin::writeFile(int display)
{
    DisplayPresets presets;
    if (!presetsOf(display, presets))
        return PresetFileWrite::Failed;
    const std::wstring path = filePath(display);
    if (path.empty())
        return PresetFileWrite::Failed;
    const bool wasHeld = m_heldFiles.contains(path);
    const PresetFileWrite outcome = writeSet(path, presets);
    // Read at last: the set is now the file's presets with the session's on them.
    if (wasHeld && !m_heldFiles.contains(path))
        storePresets(display, presets);
    return outcome;
}

bool PresetPlugin::saveFile(int display, IWorkToken*)
{
    return writeFile(display) == PresetFileWrite::Written;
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
    DisplayPresets presets;
    presetsOf(display, presets);
    PresetImportEventArgs completed;
    if (!importPresetFile(document, presets, &completed.left)) {
        DebugPrint(L"PresetPlugin: %ls holds no presets it can import\n", path.c_str());
        publish(kImportFailedKey);
        return;
    }
    if (completed.left != 0)
        DebugPrint(L"PresetPlugin: the monitor had no room for %u presets of %ls\n",
                   static_cast<unsigned>(completed.left), path.c_str());
    storePresets(display, presets);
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
