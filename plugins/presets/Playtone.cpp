/*
 * Drives the colour-mode settings: update and exportTo check that colour modes are open and post a
 * job to the preset plug-in's thread, and reset writes the colour-mode control directly.
 * updateValues, exportFile and importValues do the DDC/CI work on a display and publish their
 * outcome through m_settingsProduct under the preset plug-in's id. An import takes two steps:
 * readImport loads and checks the file and packs each value the monitor accepts, then writeImport
 * posts those packed values.
 */
#include "Playtone.h"

#include "IPreset.h"
#include "PlaytoneDocument.h"
#include "PlaytoneFileEventArgs.h"
#include "PlaytoneJobs.h"

#include <ColourModeRule.h>
#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IDdc.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IWorkToken.h>
#include <VcpValueRule.h>
#include <XmlFile.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace VMK {
namespace {

// The name the settings file gives the control ("Brightness").
std::wstring controlName(int code)
{
    // The element name is widened char by char into the wide string; an unknown code gives an
    // empty name.
    for (const PlaytoneControl& control : kPlaytoneControls) {
        if (control.code == code)
            return std::wstring(control.element, control.element + std::strlen(control.element));
    }
    return std::wstring();
}

// Why a file could not be written, in words.
std::wstring fileErrorText(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return L"access is denied.";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return L"the folder does not exist.";
    case ERROR_DISK_FULL:
        return L"the disk is full.";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return L"another program has it open.";
    case ERROR_WRITE_PROTECT:
        return L"the disk is write-protected.";
    default:
        // Any other code is shown only by its number.
        return L"Windows error " + std::to_wstring(error) + L".";
    }
}

bool fileIsEmpty(const std::wstring& path)
{
    // Lets a Malformed load be told apart as an empty file; a path whose attributes cannot be read
    // counts as not empty.
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &facts) && facts.nFileSizeHigh == 0 &&
           facts.nFileSizeLow == 0;
}

} // namespace

void Playtone::attach(IPreset* presets, IDdc* ddc)
{
    m_presets = presets;
    m_ddc = ddc;
}

std::wstring Playtone::refusal()
{
    // An empty result means colour-mode writes are open on the current display, 0; otherwise the
    // text is the reason shown.
    if (m_ddc == nullptr || m_presets == nullptr)
        return L"The colour-mode settings are not available.";
    // One reason for one monitor: the page's words are those a colour-mode write to it gets.
    return ColourModesOpen(m_ddc, 0) ? std::wstring() : std::wstring(kColourModesClosedReason);
}

bool Playtone::colourModesOpen()
{
    return m_presets != nullptr && ColourModesOpen(m_ddc, 0);
}

bool Playtone::update()
{
    if (!colourModesOpen())
        return false;
    std::list<int> codes;
    for (const PlaytoneControl& control : kPlaytoneControls)
        codes.push_back(control.code);
    m_presets->post(std::make_shared<PlaytoneUpdateJob>(this, codes), nullptr);
    return true;
}

bool Playtone::reset(int mode)
{
    if (!colourModesOpen())
        return false;
    std::list<int> modes;
    // A mode missing from the monitor's list of colour-mode values, or any mode when that list
    // cannot be read, falls back to the current one.
    if (mode != -1 && !(m_ddc->getVcpValues(0, kColorModeCode, modes) &&
                        std::find(modes.begin(), modes.end(), mode) != modes.end()))
        mode = -1;
    if (mode == -1) {
        // Should queryVcp fail, current stays 0 and mode 0 is the one reset.
        int type = 0, maximum = 0, current = 0;
        m_ddc->queryVcp(0, kColorModeCode, type, maximum, current);
        mode = current;
    }
    // The reset rides in the value: kResetForm plus the mode's low byte, so mode 0x105 resets as
    // 0x05 does.
    return m_ddc->setVcp(0, kColorModeCode, kResetForm + (mode & 0xFF), nullptr);
}

bool Playtone::exportTo(const std::wstring& path)
{
    if (!colourModesOpen())
        return false;
    m_presets->post(std::make_shared<PlaytoneExportJob>(this, path), nullptr);
    return true;
}

PlaytoneImport Playtone::readImport(const std::wstring& path)
{
    PlaytoneImport outcome;
    // Checked ahead of refusal(), so a missing interface gets this wording and not refusal's.
    if (m_presets == nullptr || m_ddc == nullptr) {
        outcome.problem = L"The colour-mode settings cannot be written now.";
        return outcome;
    }
    outcome.problem = refusal();
    if (!outcome.problem.empty())
        return outcome;
    pugi::xml_document document;
    std::list<PlaytoneFileValue> values;
    // Each load result has its own words; a Loaded document that readPlaytoneFile rejects is
    // called the wrong kind of file, and entries it passes over land in outcome.skipped.
    switch (loadXmlFile(path, document)) {
    case XmlFileLoad::Loaded:
        if (!readPlaytoneFile(document, values, outcome.skipped))
            outcome.problem = path + L" is not a colour-mode settings file.";
        break;
    case XmlFileLoad::Missing:
        outcome.problem = path + L" does not exist.";
        break;
    case XmlFileLoad::Unreadable:
        outcome.problem = path + L" cannot be read.";
        break;
    case XmlFileLoad::Malformed:
        outcome.problem = fileIsEmpty(path)
                              ? path + L" is empty."
                              : path + L" is not a readable XML file: it is damaged, cut short or in another encoding.";
        break;
    }
    if (!outcome.problem.empty()) {
        DebugPrint(L"Playtone: nothing imported: %ls\n", outcome.problem.c_str());
        return outcome;
    }
    for (const PlaytoneFileValue& value : values) {
        // Each value is checked against the range the current monitor gives for its code, and the
        // value the check returns is the one packed.
        const ValueCheck check = checkVcpNumber(vcpControlRange(*m_ddc, 0, value.code), value.code, value.value);
        if (check.accepted)
            outcome.packed.push_back(packPlaytoneValue(value.code, check.value));
        else
            outcome.skipped.push_back(controlName(value.code) + L": " + check.reason);
    }
    for (const std::wstring& skipped : outcome.skipped)
        DebugPrint(L"Playtone: %ls skipped %ls\n", path.c_str(), skipped.c_str());
    // A file of which the monitor takes nothing imports nothing: that is no success.
    if (outcome.packed.empty()) {
        outcome.problem = path + L" holds no value this monitor takes.";
        DebugPrint(L"Playtone: nothing imported: %ls\n", outcome.problem.c_str());
        return outcome;
    }
    // readable is set only here; writeImport posts nothing for an outcome without it.
    outcome.readable = true;
    return outcome;
}

bool Playtone::writeImport(const PlaytoneImport& import)
{
    if (!import.readable || m_presets == nullptr)
        return false;
    m_presets->post(std::make_shared<PlaytoneImportJob>(this, import.packed), nullptr);
    return true;
}

bool Playtone::updateValues(int display, const std::list<int>& codes, IWorkToken*)
{
    // The token is not consulted, so an update runs through every code; each posted read is
    // awaited before the next is asked.
    for (int code : codes) {
        // A null DDC interface ends the loop, but the event is still published.
        if (m_ddc == nullptr)
            break;
        int type = 0, maximum = 0, current = 0;
        std::shared_ptr<WorkOperation> read;
        // No read is posted while the DDC/CI plug-in is not running: there is nothing to wait for.
        if (m_ddc->getVcp(display, code, type, maximum, current, &read) && read)
            read->wait(-1);
    }
    DataEventArgs args(L"evt.playtone.update");
    publish(args);
    return true;
}

bool Playtone::exportFile(int display, const std::wstring& path, IWorkToken*)
{
    // Read from the monitor, not from the cache: a control never read would be saved as 0 and
    // an import would then write that 0 into the monitor. A control that does not answer is
    // left out of the file.
    std::map<int, int> values;
    for (const PlaytoneControl& control : kPlaytoneControls) {
        int type = 0, maximum = 0, current = 0;
        if (m_ddc != nullptr && m_ddc->getVcpSync(display, control.code, type, maximum, current))
            values[control.code] = current;
    }
    pugi::xml_document document;
    buildPlaytoneFile(values, document);
    // The outcome is published whether the save worked or not; reason comes from GetLastError
    // taken just after saveXmlFile.
    PlaytoneFileEventArgs outcome(PlaytoneFileEventArgs::kExportKey);
    outcome.path = path;
    outcome.done = saveXmlFile(document, path);
    if (!outcome.done) {
        outcome.reason = path + L" could not be written: " + fileErrorText(GetLastError());
        DebugPrint(L"Playtone: %ls\n", outcome.reason.c_str());
    }
    publish(outcome);
    return outcome.done;
}

bool Playtone::importValues(int display, const std::list<int>& packed, IWorkToken* token)
{
    PlaytoneFileEventArgs outcome(PlaytoneFileEventArgs::kImportKey);
    for (int value : packed) {
        // Cancellation is checked before each write; values after it count as neither written nor
        // refused, so done stays false.
        if (m_ddc == nullptr || (token != nullptr && token->getState() == IWorkToken::kStateCancelled))
            break;
        // The current display may have changed since the file was read.
        const bool closedMode = packedCode(value) == kColorModeCode && !ColourModesOpen(m_ddc, display);
        if (!closedMode && m_ddc->setVcpSync(display, packedCode(value), packedValue(value)))
            ++outcome.written;
        else
            ++outcome.refused;
    }
    // Example: 3 values, 2 written, then cancellation: refused is 0 but written is 2 of 3, so done
    // is false.
    outcome.done = outcome.refused == 0 && outcome.written == static_cast<int>(packed.size());
    if (!outcome.done)
        DebugPrint(L"Playtone: the monitor took %d of %d imported values\n", outcome.written,
                   static_cast<int>(packed.size()));
    publish(outcome);
    return false;
}

void Playtone::publish(DataEventArgs& event)
{
    // With no settings product nothing is published.
    if (m_settingsProduct != nullptr)
        m_settingsProduct->fireDataEvent(kPresetPluginId, &event);
}

} // namespace VMK
