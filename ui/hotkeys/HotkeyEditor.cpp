#include "HotkeyEditor.h"

#include "HotkeyNameTable.h"

#include "presenter/IBasicPresenter.h"
#include "viewmodels/JsonHelper.h"

#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <ResourceString.h>

namespace VMK {
namespace {

constexpr UINT kInUseTextId = 145;
constexpr const wchar_t* kInUseText =
    L"This Hot Key combination is already in use. Please choose another combination.";

bool isModifierKey(int virtualKey)
{
    return virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU;
}

int modifierBit(int virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT:
        return MOD_SHIFT;
    case VK_CONTROL:
        return MOD_CONTROL;
    default:
        return MOD_ALT;
    }
}

// The first of Ctrl, Alt, Shift among the bits; the bits themselves when none is.
int firstOf(int bits)
{
    for (const int bit : {MOD_CONTROL, MOD_ALT, MOD_SHIFT}) {
        if (bits & bit)
            return bit;
    }
    return bits;
}

const wchar_t* modifierText(int slot)
{
    if (slot & MOD_CONTROL)
        return L"CTRL+";
    if (slot & MOD_SHIFT)
        return L"SHIFT+";
    if (slot & MOD_ALT)
        return L"ALT+";
    return L" ";
}

// Keys whose scan code is shared with a keypad key: only the extended bit tells Windows to name
// the arrow rather than the keypad's digit.
bool isExtendedKey(int virtualKey)
{
    return (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) || virtualKey == VK_INSERT || virtualKey == VK_DELETE ||
           virtualKey == VK_DIVIDE || virtualKey == VK_NUMLOCK;
}

std::wstring keyName(int virtualKey)
{
    LONG scanCode = static_cast<LONG>(MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC));
    if (isExtendedKey(virtualKey))
        scanCode |= 0x100;
    WCHAR name[100] = {};
    if (GetKeyNameTextW(scanCode << 16, name, static_cast<int>(std::size(name))) <= 0)
        return L"[Error]";
    return name;
}

} // namespace

void HotkeyEditor::attach(IBasicPresenter* presenter, IDisplay* displays)
{
    m_presenter = presenter;
    m_displays = displays;
}

IDisplaySettings* HotkeyEditor::settings() const
{
    return dynamic_cast<IDisplaySettings*>(m_displays);
}

void HotkeyEditor::load()
{
    IDisplaySettings* displaySettings = settings();
    if (!displaySettings)
        return;
    for (const auto& row : HotkeyNameTable::rows()) {
        HotkeySetting stored;
        if (!displaySettings->getHotkey(row.second, stored))
            stored = HotkeySetting{};
        HotkeyEditEntry entry;
        entry.modifiers = stored.modifiers;
        entry.virtualKey = stored.virtualKey;
        entry.valid = 1;
        entry.finished = 0;
        entry.name = row.first.substr(0, HotkeyEditEntry::kLongestName);
        entry.firstModifier = firstOf(stored.modifiers);
        entry.secondModifier = firstOf(stored.modifiers & ~entry.firstModifier);
        m_entries[row.second] = entry;
    }
}

void HotkeyEditor::focus(int hotkeyId)
{
    load();
    m_currentId = hotkeyId;
    // A new capture: the modifier that ended the last combination may well start the next one,
    // and the first modifier pressed fills the first slot.
    m_lastModifierKey = 0;
    m_nextSlot = 0;
    OutputDebugStringW(L"Focus changes!\n");
}

void HotkeyEditor::addModifier(HotkeyEditEntry& entry, int virtualKey)
{
    m_lastModifierKey = virtualKey;
    const int bit = modifierBit(virtualKey);
    int& slot = m_nextSlot == 0 ? entry.firstModifier : entry.secondModifier;
    const int before = slot;
    slot = bit;
    // The same modifier twice fills one slot only.
    if (entry.firstModifier == entry.secondModifier)
        slot = before;
    entry.modifiers = entry.firstModifier | entry.secondModifier;
    m_nextSlot = 1 - m_nextSlot;
}

bool HotkeyEditor::usedElsewhere(const HotkeyEditEntry& entry) const
{
    for (const auto& other : m_entries) {
        if (other.first != m_currentId && other.second.virtualKey == entry.virtualKey &&
            other.second.modifiers == entry.modifiers)
            return true;
    }
    return false;
}

void HotkeyEditor::onKeyDown(int virtualKey, bool repeated)
{
    // Keys reach only the thread the user works in, so its active window is the foreground.
    m_activeAtKeyDown = GetForegroundWindow();
    HotkeyEditEntry& entry = current();
    bool refused = false;
    if (virtualKey != VK_TAB) {
        if (!isModifierKey(virtualKey)) {
            const int previous = entry.virtualKey;
            entry.virtualKey = virtualKey;
            if (usedElsewhere(entry)) {
                entry.virtualKey = previous;
                refused = true;
            }
        } else if (!(repeated && virtualKey == m_lastModifierKey)) {
            // A held modifier's auto-repeat is not another press.
            addModifier(entry, virtualKey);
        }
    }
    entry.finished = 0;
    if (entry.firstModifier == entry.secondModifier)
        entry.secondModifier = 0;
    entry.valid = !refused && entry.virtualKey != 0 && entry.modifiers != 0;
    publish();
}

void HotkeyEditor::onKeyUp(int virtualKey)
{
    OutputDebugStringW(L"Key up\n");
    if (virtualKey == m_lastModifierKey)
        m_lastModifierKey = 0;
    HotkeyEditEntry& entry = current();
    if (entry.virtualKey == 0)
        entry.modifiers = 0;
    // Finished only as the save will take it: a key and two modifiers.
    const bool complete = entry.virtualKey != 0 && entry.firstModifier != 0 && entry.secondModifier != 0;
    entry.finished = complete;
    entry.valid = complete;
    publish();
    if (m_activeAtKeyDown)
        SetFocus(m_activeAtKeyDown);
}

std::wstring HotkeyEditor::text(const HotkeyEditEntry& entry)
{
    if (entry.virtualKey == 0 && entry.modifiers == 0)
        return L"None";
    std::wstring text;
    if (entry.firstModifier != 0)
        text += modifierText(entry.firstModifier);
    if (entry.secondModifier != 0)
        text += modifierText(entry.secondModifier);
    if (entry.virtualKey != 0)
        text += keyName(entry.virtualKey);
    return text;
}

void HotkeyEditor::publish()
{
    const HotkeyEditEntry& entry = current();
    if (entry == m_lastSent)
        return;
    m_lastSent = entry;
    const std::wstring readable = text(entry);
    OutputDebugStringW((readable + L"\n").c_str());

    // The page shows the combination's parts apart: cut at the "+" signs. Without a "+" the
    // text (such as "None") is the first part and the key both.
    const size_t firstPlus = readable.find(L'+');
    const std::wstring rest = firstPlus == std::wstring::npos ? readable : readable.substr(firstPlus + 1);
    std::wstring secondPart;
    std::wstring keyPart = rest;
    if (entry.secondModifier != 0) {
        const size_t secondPlus = rest.find(L'+');
        secondPart = rest.substr(0, secondPlus);
        keyPart = secondPlus == std::wstring::npos ? rest : rest.substr(secondPlus + 1);
    }
    JsonHelper json(L"hotkey.input_relay");
    json.AddValue(L"supported", L"1");
    json.AddValue(L"input_name", entry.name);
    json.AddValue(L"value", readable);
    json.AddValue(L"mod1", readable.substr(0, firstPlus));
    json.AddValue(L"mod2", secondPart);
    json.AddValue(L"vk", keyPart);
    json.AddValue(L"valid", entry.valid ? L"1" : L"0");
    json.AddValue(L"finish", entry.finished ? L"1" : L"0");
    if (!m_presenter)
        return;
    std::wstring reply;
    json.toString(reply);
    m_presenter->update(reply);
}

std::vector<int> HotkeyEditor::parseNames(const std::wstring& names)
{
    std::vector<int> ids;
    size_t start = 0;
    while (start <= names.size()) {
        const size_t comma = names.find(L',', start);
        const std::wstring piece = names.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        if (const auto id = HotkeyNameTable::find(piece))
            ids.push_back(*id);
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return ids;
}

void HotkeyEditor::save(const std::wstring& names)
{
    IDisplaySettings* displaySettings = settings();
    if (!displaySettings)
        return;
    for (const int id : parseNames(names)) {
        HotkeyEditEntry& entry = m_entries[id];
        if (entry.firstModifier == 0 || entry.secondModifier == 0)
            break;
        const bool registered =
            displaySettings->registerHotkey(id, entry.modifiers, entry.virtualKey, entry.name.c_str());
        entry.valid = registered;
        if (!registered)
            MessageBoxW(nullptr, LoadResString(kInUseTextId, kInUseText).c_str(), L"Error", MB_ICONERROR);
    }
    // A refused combination shows as not valid on the page.
    publish();
}

} // namespace VMK
