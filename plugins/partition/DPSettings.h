#pragma once
// The desktop partition's settings: the feature switches, each monitor's layout id (user values
// under the monitor's key) and each monitor's four custom zone sets (one XML file per display
// identity in the partition folder of the roaming application data), and the older
// "CustomGrids" registry store of one custom layout per monitor.
//
// Monitors are the partition's 1-based screen numbers, already resolved by the caller.
#include "CustomGrids.h"
#include "DPSettingsFile.h"
#include "ZoneList.h"

#include <LockedMap.h>
#include <MapLock.h>
#include <SaveAnswer.h>
#include <StoreFileRead.h>
#include <WaitingChanges.h>

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace VMK {

class DisplayInfo;
class IDisplay;
class IExecute;
class IStorage;

class DPSettings {
public:
    static constexpr const wchar_t* kEnabledValue = L"en_dp";
    static constexpr const wchar_t* kLayoutValue = L"dp_partition";
    static constexpr const wchar_t* kTemplateTypeValue = L"TemplateType";
    static constexpr DWORD kDefaultTemplateType = 4;

    // The write the retry of a settings file asks for (the plug-in's, which tells the pages).
    using FileWrite = std::function<void(const std::wstring& file)>;

    DPSettings(IStorage* storage, IDisplay* displays) : m_storage(storage), m_displays(displays) {}
    virtual ~DPSettings() = default;
    DPSettings(const DPSettings&) = delete;
    DPSettings& operator=(const DPSettings&) = delete;

    // Every change of a custom set is the person's and rewrites the monitor's file at once.
    void setWriteThrough(bool on) { m_writeThrough = on; }
    // While the person's changes wait for a settings file, `write` is asked for that file every
    // 3 s on the main thread, on the timer of the product `dispatcher` gives, and once more at
    // the exit. Without it a waiting change is tried again only with the next change.
    void setRetry(std::function<IExecute*()> dispatcher, FileWrite write);

    // "en_dp"; false when it was never written.
    bool readEnabled(bool& on);
    // The stores below answer whether the user settings took the value.
    SaveAnswer storeEnabled(bool on);
    // A user value without sub-key, as "%lu".
    SaveAnswer storeSwitch(const wchar_t* name, DWORD value);
    // The brand's template type of the monitor's display; 4 when none was stored.
    DWORD readTemplateType(int monitor);
    SaveAnswer storeTemplateType(int monitor, DWORD type);

    // False, writing nothing, when the monitor has this layout already. Memory keeps the layout
    // whatever the user settings do; `stored`, when given, tells whether they took it.
    bool setLayout(int monitor, int layout, SaveAnswer* stored = nullptr);
    // The layout held in memory; -1 when the monitor has none.
    int layout(int monitor);
    // The stored layout; the fallback for none, -1 or a value that is not wholly a decimal int.
    int readLayout(int monitor, int fallback);

    // Memory only (what the plug-in chooses for a set the file does not hold); with the
    // write-through flag, storeCustom.
    void setCustom(int monitor, const ZoneList& zones, int index);
    bool getCustom(int monitor, ZoneList& zones, int index);
    // From the monitor's file; true when it gave at least one zone of the set.
    bool loadCustom(int monitor, ZoneList& zones, int index);

    // The monitor's sets in memory take those its file holds as read now (a set the file does
    // not hold stays as memory has it: the first one the plug-in chooses then), with the
    // person's changes that wait for the file made on them, those an earlier run kept beside it
    // included; a file that was read and so changed is written at once. Held, the file leaves
    // memory as it is, the changes made on it. How the file read.
    StoreFileRead loadMonitor(int monitor);
    // The monitor's four sets as memory holds them over its file, the file's sets taken first
    // (loadMonitor) unless the monitor's last load read it; false, GetLastError() telling
    // why, when the file did not take them: the person's changes among them then wait for it.
    [[nodiscard]] bool writeFile(int monitor);

    // The person's change of a set: memory takes it, the change is noted for the file, and the
    // file is written. A file that cannot take it now (another program holds it, it is
    // read-only, the disk is full) keeps the change waiting, beside the file in "<file>.pending",
    // until a write makes it on the file as read then, in this run or the next.
    SaveAnswer storeCustom(int monitor, const ZoneList& zones, int index);
    // The person's erasing of the monitor's four sets, kept as storeCustom keeps a change.
    SaveAnswer eraseMonitor(int monitor);
    // The retry's write of a file: its monitor's sets, or for a file no monitor stands for now
    // (its display is away), the file as read with the changes that wait for it.
    SaveAnswer saveFile(const std::wstring& file);
    // What keeps one of the person's changes out of its file, for the first file that still
    // does; written when none waits.
    SaveAnswer waitingAnswer();
    // Whether a change of the person's waits for the file.
    bool personsChangesWait(const std::wstring& file);
    // At the exit, on the main thread: no retry any more, and one last write of every file a
    // change waits for. What still cannot be written stays beside its file for the next start.
    void atExit();
    // Forgets the layouts and custom sets held in memory (the displays changed).
    void clear();

    // The partition folder followed by this subfolder from now on.
    void setSubfolder(const std::wstring& name);
    std::wstring settingsFile(int monitor);

    // The older store: the monitor's "CustomGrids" value, else the one under its display identity.
    bool loadCustomGrids(int monitor, ZoneList& zones);

    // "<model id>\<serial>" ("Generic Display", "0000-0000" for empty parts; a twin's serial
    // followed by "#" and its device instance; each level made safe on its own), or
    // "Default Display" when the number names no screen.
    std::wstring monitorKey(int monitor);
    // The product's registry path, a backslash and the monitor key.
    std::wstring customGridsKeyPath(int monitor);
    std::wstring displayIdentity(int monitor);

private:
    // The monitor's sets in memory, as the target of the changes that wait for its file.
    class MonitorSets;

    // The screen's record; false when the number names no screen.
    bool screenRecord(int monitor, DisplayInfo& record);
    // The keeper of the changes that wait for the file, made at its first use and kept for the
    // run, so that a display that goes away keeps its changes.
    WaitingChanges& keeperFor(const std::wstring& file);
    WaitingChangesWriter writerFor(const std::wstring& file);
    // Under m_storeLock and the keeper's hold, from here down.
    StoreFileRead loadLocked(int monitor, const std::wstring& file, WaitingChanges& changes, size_t& made);
    SaveAnswer saveLocked(int monitor, const std::wstring& file, WaitingChanges& changes);
    SaveAnswer writeMonitorLocked(int monitor, const std::wstring& file, WaitingChanges& changes);
    SaveAnswer saveAwayLocked(const std::wstring& file, WaitingChanges& changes);
    SaveAnswer writeSets(const std::wstring& file, const CustomSets& sets, WaitingChanges& changes,
                         WaitingChanges::Mark mark);
    // The monitor whose sets memory holds for the file, if any.
    std::optional<int> monitorOf(const std::wstring& file);
    // Records what keeps the person's changes out of the file (`persons`: this answer is of a
    // change of theirs; others only update a wait the person has), and gives the answer back.
    SaveAnswer noteAnswer(const std::wstring& file, const SaveAnswer& answer, bool persons);
    std::wstring folder();
    // The REG_BINARY "CustomGrids" of the key, at most kCustomGridsBytes; false when it cannot be read.
    bool readCustomGridsValue(const std::wstring& key, std::array<BYTE, kCustomGridsBytes>& value, DWORD& size);
    // The zones of a "CustomGrids" value read from `key`; false, and logged, when it describes none.
    bool zonesOfCustomGrids(const std::wstring& key, const std::array<BYTE, kCustomGridsBytes>& value, DWORD size,
                          ZoneList& zones);

    IStorage* m_storage;             // the product's settings; not owned
    IDisplay* m_displays;            // the displays plug-in; not owned
    bool m_writeThrough = false;
    MapLock m_folderLock;            // guards m_folder
    std::wstring m_folder;           // the settings folder once built
    MapLock m_layoutLock;            // guards m_layouts
    std::map<int, int> m_layouts;    // monitor -> layout id
    std::array<LockedMap<int, ZoneList>, kCustomSets> m_custom; // set index -> monitor -> zones
    // Keeps loads, writes and the person's changes of the sets one at a time, across files: a
    // monitor's sets are written whole, and a display change may move a monitor to another file.
    std::recursive_mutex m_storeLock;
    std::map<int, std::wstring> m_loadedFrom;     // monitor -> the file its sets were loaded from
    std::map<std::wstring, SaveAnswer> m_waits;    // file -> why the person's changes wait for it
    MapLock m_keepersLock;                         // guards the three below
    std::function<IExecute*()> m_dispatcher;
    FileWrite m_retryWrite;
    std::map<std::wstring, std::unique_ptr<WaitingChanges>> m_keepers; // file -> its waiting changes
};

} // namespace VMK
