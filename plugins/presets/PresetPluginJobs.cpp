// The work of the preset jobs, on the plug-in's thread.
#include "PresetPlugin.h"

#include "PresetChanges.h"
#include "ProgressCounter.h"

#include <ColourModeRule.h>
#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IDdc.h>
#include <IDdcSupport.h>
#include <IDisplay.h>
#include <IWorkToken.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace VMK {

namespace {

constexpr int kColorPresetCode = 0x14;
constexpr int kRedGainCode = 0x16;
constexpr int kGreenGainCode = 0x18;
constexpr int kBlueGainCode = 0x1A;

bool cancelled(IWorkToken* token)
{
    return token != nullptr && token->getState() == IWorkToken::kStateCancelled;
}

// A preset, an imported one above all, may carry a colour mode (VCP 0xDC; a monitor is sent a
// code's low byte) for any monitor: it reaches only one that takes colour modes from the program.
bool takesPair(IDdc* ddc, int display, int code)
{
    return (code & 0xFF) != kColourModeCode || ColourModesOpen(ddc, display);
}

// One entry of the multi-display table; an empty entry has display 0 and code -1.
struct TableEntry {
    int display = 0;
    int code = -1;
    int value = 0;
    bool read = false;
};

} // namespace

void PresetPlugin::setProgress(IWorkToken* token, int progress)
{
    if (token != nullptr)
        token->setProgress(progress);
}

bool PresetPlugin::applyPairs(int display, const VcpPairs& pairs, IWorkToken* token)
{
    if (m_ddc == nullptr)
        return false;
    if (pairs.empty())
        return true;
    ProgressCounter progress(static_cast<int>(pairs.size()));
    for (const auto& [code, value] : pairs) {
        if (cancelled(token) || !dependenciesUsable()) {
            setProgress(token, 100);
            return false;
        }
        if (takesPair(m_ddc, display, code))
            m_ddc->setVcpSync(display, code, value);
        setProgress(token, progress.advance());
    }
    return true;
}

bool PresetPlugin::readPairs(int display, const std::list<int>& codes, VcpPairs& pairs, IWorkToken* token)
{
    if (m_ddc == nullptr)
        return false;
    pairs.clear();
    if (codes.empty())
        return true;
    ProgressCounter progress(static_cast<int>(codes.size()));
    for (int code : codes) {
        if (cancelled(token) || !dependenciesUsable()) {
            setProgress(token, 100);
            return false;
        }
        int type = 0, maximum = 0, current = 0;
        if (m_ddc->getVcpSync(display, code, type, maximum, current)) {
            pairs.emplace_back(code, current);
            if (isUserColorPreset(code, current)) {
                for (int gain : {kRedGainCode, kGreenGainCode, kBlueGainCode}) {
                    if (m_ddc->getVcpSync(display, gain, type, maximum, current))
                        pairs.emplace_back(gain, current);
                }
            }
        }
        setProgress(token, progress.advance());
    }
    return true;
}

bool PresetPlugin::isUserColorPreset(int code, int value)
{
    return code == kColorPresetCode && (value == 11 || value == 12 || value == 13);
}

bool PresetPlugin::getPresetCodes(int display, std::list<int>& codes)
{
    codes.clear();
    DisplayInfo record;
    const bool analogue = m_displays != nullptr && dependenciesUsable() &&
                          m_displays->getDisplayInfo(static_cast<DWORD>(display), record) && record.videoInput == -1;
    if (analogue)
        codes = {0x0E, 0x12, 0x14, 0x3E, 0x87, 0xF2, 0xF3, 0x10, 0x75};
    else
        codes = {0x0E, 0x12, 0x14, 0x3E, 0x87, 0xF2, 0xF3, 0x20, 0x30, 0x3E, 0x10, 0x75};
    return true;
}

void PresetPlugin::applyDefaults(IWorkToken* token, const std::list<int>& displays)
{
    for (int display : displays) {
        DisplayPresets presets;
        std::wstring name;
        if (presetsOf(display, presets) && presets.getDefaultPreset(name))
            loadPreset(display, name, token);
    }
}

void PresetPlugin::savePreset(int display, const std::wstring& name, IWorkToken* token)
{
    setProgress(token, 1);
    DisplayPresets presets;
    if (!presetsOf(display, presets)) {
        refuseSave(token, PresetSaveRefusedEventArgs::kNotWritten);
        return;
    }
    std::list<int> codes;
    getPresetCodes(display, codes);
    VcpPairs pairs;
    auto* support = dynamic_cast<IDdcSupport*>(m_ddc);
    const bool beingRead = support != nullptr && support->isBeingEnumerated(display);
    // A cancelled read keeps what it read so far.
    readPairs(display, codes, pairs, token);
    if (pairs.empty()) {
        // Not answered, or cancelled or replaced before the first answer: a preset without values
        // would be dropped by the next read of the file. A monitor still being read answers
        // nothing yet; its reading may have ended while its codes were asked.
        DebugPrint(L"PresetPlugin: the monitor answered no value for the preset %ls; it was not saved\n", name.c_str());
        const bool stillBeingRead = beingRead || (support != nullptr && support->isBeingEnumerated(display));
        refuseSave(token, stillBeingRead ? PresetSaveRefusedEventArgs::kStillBeingRead
                                         : PresetSaveRefusedEventArgs::kNoValues);
        return;
    }
    {
        WaitingChanges* changes = changesOfDisplay(display);
        auto held = changes ? changes->hold() : std::unique_lock<std::recursive_mutex>();
        // Read again under the keeper's hold: a change noted meanwhile stays in the set.
        presetsOf(display, presets);
        if (!presets.setPairs(name, pairs)) {
            // Another save filled the monitor's presets since the page asked.
            DebugPrint(L"PresetPlugin: no room for the preset %ls; the monitor keeps %u presets\n", name.c_str(),
                       static_cast<unsigned>(DisplayPresets::kMostPresets));
            refuseSave(token, PresetSaveRefusedEventArgs::kFull);
            return;
        }
        storePresets(display, presets);
        if (changes)
            notePresetChange(*changes, presets, name);
    }
    // A held file takes the preset once it is free; a refused one leaves the list as the file is.
    const SaveAnswer written = saveAsked(display);
    if (written.isWritten()) {
        setProgress(token, 100);
        publish(L"save_job_completed");
        return;
    }
    refuseSave(token, PresetFileEventArgs::reasonOf(written));
}

void PresetPlugin::loadPreset(int display, const std::wstring& name, IWorkToken* token)
{
    setProgress(token, 1);
    DisplayPresets presets;
    VcpPairs pairs;
    if (presetsOf(display, presets) && presets.getPairs(name, pairs))
        applyPairs(display, pairs, token);
    setProgress(token, 100);
    publish(L"load_job_completed");
}

void PresetPlugin::savePresetForDisplays(const std::list<int>& displays, const std::wstring& name, IWorkToken* token)
{
    setProgress(token, 1);
    std::vector<std::vector<TableEntry>> table;
    for (int display : displays) {
        if (static_cast<int>(table.size()) == kTableDisplays)
            break;
        std::list<int> codes;
        getPresetCodes(display, codes);
        std::vector<TableEntry>& row = table.emplace_back();
        for (int code : codes) {
            if (static_cast<int>(row.size()) == kTableEntries)
                break;
            row.push_back({display, code, 0, false});
        }
    }
    size_t longest = 0;
    for (const auto& row : table)
        longest = std::max(longest, row.size());
    ProgressCounter progress(static_cast<int>(longest), 99);
    for (size_t i = 0; i < longest && !cancelled(token) && dependenciesUsable() && m_ddc != nullptr; ++i) {
        for (auto& row : table) {
            if (i >= row.size())
                continue;
            int type = 0, maximum = 0, current = 0;
            if (m_ddc->getVcpSync(row[i].display, row[i].code, type, maximum, current)) {
                row[i].value = current;
                row[i].read = true;
            }
        }
        setProgress(token, progress.advance());
    }
    for (const auto& row : table) {
        if (row.empty())
            continue;
        const int display = row.front().display;
        WaitingChanges* changes = changesOfDisplay(display);
        auto held = changes ? changes->hold() : std::unique_lock<std::recursive_mutex>();
        DisplayPresets presets;
        if (!presetsOf(display, presets))
            continue;
        VcpPairs pairs;
        for (const TableEntry& entry : row) {
            if (entry.read)
                pairs.emplace_back(entry.code, entry.value);
        }
        if (!presets.setPairs(name, pairs)) {
            DebugPrint(L"PresetPlugin: no room for the preset %ls of display %d\n", name.c_str(), display);
            continue;
        }
        storePresets(display, presets);
        if (changes)
            notePresetChange(*changes, presets, name);
    }
    setProgress(token, 100);
}

void PresetPlugin::loadPresetForDisplays(const std::list<int>& displays, const std::wstring& name, IWorkToken* token)
{
    setProgress(token, 1);
    std::vector<std::vector<TableEntry>> table;
    for (int display : displays) {
        if (static_cast<int>(table.size()) == kTableDisplays)
            break;
        std::vector<TableEntry>& row = table.emplace_back();
        DisplayPresets presets;
        VcpPairs pairs;
        if (presetsOf(display, presets))
            presets.getPairs(name, pairs);
        for (const auto& [code, value] : pairs) {
            if (static_cast<int>(row.size()) == kTableEntries)
                break;
            row.push_back({display, code, value, true});
        }
    }
    size_t longest = 0;
    for (const auto& row : table)
        longest = std::max(longest, row.size());
    ProgressCounter progress(static_cast<int>(longest), 99);
    for (size_t i = 0; i < longest && !cancelled(token) && dependenciesUsable() && m_ddc != nullptr; ++i) {
        for (const auto& row : table) {
            if (i < row.size() && takesPair(m_ddc, row[i].display, row[i].code))
                m_ddc->setVcpSync(row[i].display, row[i].code, row[i].value);
        }
        setProgress(token, progress.advance());
    }
    setProgress(token, 100);
}

void PresetPlugin::loadAll(IWorkToken* token)
{
    std::list<DisplayInfo> active;
    if (m_displays != nullptr && dependenciesUsable()) {
        m_displays->getActiveDisplayInfos(active);
        m_filePaths.clear();
    }
    // The keepers stay: a monitor away for this load keeps the changes that wait for its file.
    m_presets.clear();
    std::list<int> read;
    for (const DisplayInfo& record : active) {
        const int display = static_cast<int>(record.displayId);
        read.push_back(display);
        const std::wstring path = filePath(display);
        if (path.empty()) {
            storePresets(display, DisplayPresets());
            continue;
        }
        WaitingChanges& changes = changesOf(path);
        size_t made = 0;
        const StoreFileRead file = loadDisplay(display, path, changes, made);
        if (file == StoreFileRead::Held) {
            // Kept as it is: its presets are missing for now, and what waits for it is made on
            // them once it can be read.
            DebugPrint(L"PresetPlugin: %ls is not saved over until it can be read\n", path.c_str());
            if (made != 0)
                tell(path, display, changes.keep(ERROR_SHARING_VIOLATION), false);
            continue;
        }
        if (file == StoreFileRead::Absent || made != 0) {
            SaveAnswer written = writeFile(display);
            // What waited, from this run or an earlier one, is the person's: it waits on, tried
            // again, and the page hears the file's reason (or that it waits in memory only).
            if (written.isRefused() && made != 0) {
                if (const SaveAnswer kept = changes.keep(written.error); kept.outcome == SaveOutcome::WaitingInMemory)
                    written = kept;
            } else if (written.isRefused()) {
                DebugPrint(L"PresetPlugin: the presets of display %d are kept in memory only\n", display);
            }
            tell(path, display, written, false);
        }
    }
    enterState(kPluginRunning);
    publish(L"PresetChanged");
    applyDefaults(token, read);
}

} // namespace VMK
