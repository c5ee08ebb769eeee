// The preset plug-in's put-off saves: a change made while another program holds its display's
// file waits in memory, and is written on the retry timer once the file is free, without waiting
// for another change. What is still held at exit is kept in a side file beside the file, put on
// the file as read at the next start and removed once written. All on the plug-in's thread but
// the check a page makes.
#include "PresetPlugin.h"

#include "PresetDocuments.h"

#include <DebugPrint.h>
#include <IExecute.h>
#include <IProduct.h>
#include <StoreFileRead.h>
#include <XmlFile.h>

#include <map>
#include <set>

namespace VMK {

bool PresetPlugin::isSaveWaiting(int display)
{
    std::wstring path;
    return m_filePaths.get(resolve(display), path) && m_waitingFiles.contains(path);
}

void PresetPlugin::putOff(const std::wstring& path)
{
    if (m_waitingFiles.insert(path)) {
        DebugPrint(L"PresetPlugin: the changes of %ls wait until it is free; it is tried again every %u ms\n",
                   path.c_str(), kRetryIntervalMs);
        publish(kFileWaitingKey);
    }
    if (m_retryArmed.exchange(true))
        return;
    if (!m_retry.arm(dynamic_cast<IExecute*>(product()))) {
        m_retryArmed.store(false);
        DebugPrint(L"PresetPlugin: no timer tries %ls again; the next save or the exit does\n", path.c_str());
    }
}

void PresetPlugin::noLongerWaiting(const std::wstring& path)
{
    if (!m_waitingFiles.erase(path))
        return;
    const std::wstring side = path + kPendingExtension;
    if (GetFileAttributesW(side.c_str()) != INVALID_FILE_ATTRIBUTES && !DeleteFileW(side.c_str()))
        DebugPrint(L"PresetPlugin: %ls was written, but %ls could not be removed\n", path.c_str(), side.c_str());
    publish(kFileWrittenKey);
}

void PresetPlugin::retryPutOffSaves()
{
    m_retryArmed.store(false);
    writeWaitingChanges();
}

void PresetPlugin::writeWaitingChanges()
{
    const std::set<std::wstring> waiting = m_waitingFiles.copy();
    std::map<int, DisplayPresets> shown;
    m_presets.copyTo(shown);
    for (const auto& entry : shown) {
        std::wstring path;
        if (m_filePaths.get(entry.first, path) && waiting.count(path) != 0 &&
            writeFile(entry.first) == PresetFileWrite::Written)
            DebugPrint(L"PresetPlugin: %ls is free again; the changes that waited were written\n", path.c_str());
    }
    std::map<std::wstring, DisplayPresets> away;
    m_awaySets.copyTo(away);
    for (auto& [path, session] : away) {
        if (writeSet(path, session) == PresetFileWrite::Written) {
            m_awaySets.erase(path);
            DebugPrint(L"PresetPlugin: %ls is free again; the changes made before its monitor went away were "
                       L"written\n",
                       path.c_str());
        }
    }
}

void PresetPlugin::saveBeforeExit()
{
    // A last try, and no timer after it: the plug-in is going.
    m_retryArmed.store(true);
    writeWaitingChanges();
    std::map<std::wstring, DisplayPresets> left;
    m_awaySets.copyTo(left);
    std::map<int, DisplayPresets> shown;
    m_presets.copyTo(shown);
    for (const auto& [display, presets] : shown) {
        std::wstring path;
        if (m_filePaths.get(display, path))
            left.emplace(path, presets);
    }
    for (const std::wstring& path : m_waitingFiles.copy()) {
        const auto session = left.find(path);
        if (session == left.end())
            continue;
        pugi::xml_document document;
        buildPresetFile(session->second, document);
        const std::wstring side = path + kPendingExtension;
        if (saveXmlFile(document, side))
            DebugPrint(L"PresetPlugin: %ls is still held at exit; the changes that wait for it are kept in %ls\n",
                       path.c_str(), side.c_str());
        else
            DebugPrint(L"PresetPlugin: %ls is still held at exit, and %ls could not be written (error %lu); the "
                       L"changes that waited for it are lost\n",
                       path.c_str(), side.c_str(), static_cast<unsigned long>(GetLastError()));
    }
}

void PresetPlugin::keepAway(const std::wstring& path, const DisplayPresets& session)
{
    m_awaySets.set(path, session);
    DebugPrint(L"PresetPlugin: the monitor of %ls is away; the changes that wait for its file are kept\n",
               path.c_str());
}

bool PresetPlugin::takeSideFile(const std::wstring& path, DisplayPresets& session)
{
    const std::wstring side = path + kPendingExtension;
    pugi::xml_document document;
    if (GetFileAttributesW(side.c_str()) == INVALID_FILE_ATTRIBUTES ||
        readStoreFile(L"PresetPlugin", side, document) != StoreFileRead::Read)
        return false;
    // The side file's presets came first; what this run changed since goes on them.
    DisplayPresets taken = readPresetFile(document);
    takeSessionPresets(side, session, taken);
    session = taken;
    m_waitingFiles.insert(path);
    DebugPrint(L"PresetPlugin: the changes that waited for %ls at the last exit are made on it\n", path.c_str());
    return true;
}

} // namespace VMK
