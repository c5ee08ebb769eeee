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

#include <windows.h>

#include <array>
#include <map>
#include <string>

namespace VMK {

class DisplayInfo;
class IDisplay;
class IStorage;

class DPSettings {
public:
    static constexpr const wchar_t* kEnabledValue = L"en_dp";
    static constexpr const wchar_t* kLayoutValue = L"dp_partition";
    static constexpr const wchar_t* kTemplateTypeValue = L"TemplateType";
    static constexpr DWORD kDefaultTemplateType = 4;

    DPSettings(IStorage* storage, IDisplay* displays) : m_storage(storage), m_displays(displays) {}
    virtual ~DPSettings() = default;
    DPSettings(const DPSettings&) = delete;
    DPSettings& operator=(const DPSettings&) = delete;

    // Every change of a custom set rewrites the monitor's file at once.
    void setWriteThrough(bool on) { m_writeThrough = on; }

    // "en_dp"; false when it was never written.
    bool readEnabled(bool& on);
    // The stores below answer whether the user settings took the value.
    [[nodiscard]] bool storeEnabled(bool on);
    // A user value without sub-key, as "%lu".
    [[nodiscard]] bool storeSwitch(const wchar_t* name, DWORD value);
    // The brand's template type of the monitor's display; 4 when none was stored.
    DWORD readTemplateType(int monitor);
    [[nodiscard]] bool storeTemplateType(int monitor, DWORD type);

    // False, writing nothing, when the monitor has this layout already (a value the user settings
    // do not take is logged; memory keeps the layout).
    bool setLayout(int monitor, int layout);
    // The layout held in memory; -1 when the monitor has none.
    int layout(int monitor);
    // The stored layout; the fallback for none, -1 or a value that is not wholly a decimal int.
    int readLayout(int monitor, int fallback);

    void setCustom(int monitor, const ZoneList& zones, int index);
    bool getCustom(int monitor, ZoneList& zones, int index);
    // From the monitor's file; true when it gave at least one zone of the set.
    bool loadCustom(int monitor, ZoneList& zones, int index);
    // Whether the monitor's file is there but cannot be read now (another program holds it).
    bool fileHeld(int monitor);
    // Takes the sets after the first that the monitor's file holds into memory, where memory
    // holds none for the monitor yet. The first set is the plug-in's to choose (its file, the
    // older store or a template).
    void loadLaterSets(int monitor);
    // The monitor's four sets over its file: each set memory holds, and for a set it does not
    // hold, the one the file holds now, so that a set never loaded is never lost. False (and
    // logged) when the file could not be saved, or could not be read for a set memory lacks.
    [[nodiscard]] bool writeFile(int monitor);
    // Forgets the monitor's four sets and saves its file with all four empty.
    [[nodiscard]] bool eraseMonitor(int monitor);

    // The person's change of a set: memory takes it and the monitor's file is written. A file
    // that cannot be written now (another program holds it, it is read-only, the disk is full)
    // keeps the change waiting: it is kept beside the file in "<file>.pending" until
    // writeWaiting makes it on the file as read then. False while it waits.
    [[nodiscard]] bool storeCustom(int monitor, const ZoneList& zones, int index);
    // Makes every waiting change on its file as it reads now; true when none waits any more.
    [[nodiscard]] bool writeWaiting();
    bool hasWaiting();
    // Why the latest change that waits is not in its file yet (a system error); 0 when none waits.
    DWORD waitingError();
    // Before the monitor's sets are loaded: a change an earlier run kept beside its file is made
    // on the file as read (or waits again), and the sets of a change that waits are taken into
    // memory, so that the file's older sets do not stand in for them.
    void restoreWaiting(int monitor);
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
    enum class FileState { Read, Absent, Unreadable };

    struct WaitingChange {
        ChangedSets sets;
        DWORD error = 0; // why the last try did not write it
    };

    // The screen's record; false when the number names no screen.
    bool screenRecord(int monitor, DisplayInfo& record);
    // The monitor's file parsed. A file that is no settings file is kept aside (and logged) and
    // then counts as absent, as a missing one does; one that cannot be read is left as it is.
    FileState readFile(int monitor, pugi::xml_document& document);
    FileState readFileAt(const std::wstring& path, pugi::xml_document& document);
    bool saveSets(int monitor, const CustomSets& sets);
    // The change over the file at `path` as it reads now; false, with the change's error set,
    // when the file could not be read or written. Written, its side file goes. Under m_waitLock.
    bool writeChange(const std::wstring& path, WaitingChange& change);
    // Keeps the change beside its file for a later run; under m_waitLock.
    void keepBeside(const std::wstring& path, const WaitingChange& change);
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
    // Guards m_waiting and keeps writes of waiting changes apart from the person's new ones.
    MapLock m_waitLock;
    std::map<std::wstring, WaitingChange> m_waiting; // settings file path -> change not in it yet
};

} // namespace VMK
