/*
 * Keeps the display-mode hotkeys. It registers key combinations with the product, stores them per
 * user through IStorage, and holds a locked table of what each hotkey id currently has. Pressed
 * hotkeys reach onHotkey, are matched against the table, and post a step to the displays plug-in's
 * thread. One step moves to another resolution, the other to the next refresh rate of the current
 * display. Both steps read the current and offered modes through IDisplaySettings and apply the
 * result with changeMode. The destructor unregisters every id still in the table.
 */
#include "DisplaySettingManager.h"

#include <DebugPrint.h>
#include <IProduct.h>
#include <IStorage.h>
#include <MemberFuncJob.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <list>
#include <memory>
#include <optional>

namespace VMK {

namespace {

using HotkeyValueNames = DisplaySettingManager::HotkeyValueNames;

// The settings of a hotkey id; null for an id this manager does not store.
const HotkeyValueNames* valueNamesOf(int id)
{
    // The name sets are static, so the pointers returned stay valid for the whole program.
    static constexpr HotkeyValueNames kResolution{L"HOTKEY_DISP_RES_MOD", L"HOTKEY_DISP_RES_VK", L"HOTKEY_DISP_RES_NAME"};
    static constexpr HotkeyValueNames kRefreshRate{L"HOTKEY_DISP_FREQ_MOD", L"HOTKEY_DISP_FREQ_VK",
                                                   L"HOTKEY_DISP_FREQ_NAME"};
    switch (id) {
    case DisplaySettingManager::kNextResolution: return &kResolution;
    case DisplaySettingManager::kNextRefreshRate: return &kRefreshRate;
    default: return nullptr;
    }
}

std::wstring limitedName(const std::wstring& name)
{
    // Keeps at most kNameLength - 1 characters; shorter names pass unchanged.
    return name.substr(0, DisplaySettingManager::kNameLength - 1);
}

// A stored decimal number; nullopt for text that is none.
std::optional<int> storedNumber(const std::wstring& text)
{
    if (text.empty())
        return std::nullopt;
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(text.c_str(), &end, 10);
    // Text after the digits ("12x"), a leading minus and values above 0xFFFF are rejected. Without
    // the minus check, wcstoul would wrap "-1" around to a huge value.
    if (end == nullptr || *end != L'\0' || text[0] == L'-' || value > 0xFFFF)
        return std::nullopt;
    return static_cast<int>(value);
}

// Keys sent with the E0 prefix: Page Up to Down, Insert, Delete, Num / and Num Lock.
bool isExtendedKey(int virtualKey)
{
    return (virtualKey >= 33 && virtualKey <= 40) || virtualKey == 45 || virtualKey == 46 || virtualKey == 111 ||
           virtualKey == 144;
}

DEVMODEW emptyMode()
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    return mode;
}

} // namespace

// m_storage is null when the product does not implement IStorage; loading then fails and saving
// answers ERROR_NOT_SUPPORTED.
DisplaySettingManager::DisplaySettingManager(IProduct* product, IDisplay& displays, IDisplaySettings& settings)
    : m_product(product), m_storage(dynamic_cast<IStorage*>(product)), m_displays(displays), m_settings(settings)
{
}

DisplaySettingManager::~DisplaySettingManager()
{
    // The table is taken out under the lock, and the product is called only after the lock is
    // released.
    std::map<int, HotkeySetting> table;
    {
        MapLock::Guard guard(m_tableLock);
        table.swap(m_table);
    }
    if (m_product == nullptr)
        return;
    for (const auto& [id, hotkey] : table)
        m_product->unregisterHotkey(id);
}

void DisplaySettingManager::init() {}

bool DisplaySettingManager::registerHotkey(int id, int modifiers, int virtualKey, const wchar_t* name)
{
    // A hotkey always has at least one modifier.
    if (modifiers == 0 || m_product == nullptr)
        return false;
    HotkeySetting hotkey;
    hotkey.modifiers = modifiers;
    hotkey.virtualKey = virtualKey;
    // A null name is stored as an empty one.
    hotkey.name = limitedName(name ? name : L"");

    // On success the combination is both saved and put in the table as registered.
    if (m_product->registerHotkey(id, static_cast<UINT>(modifiers), static_cast<UINT>(virtualKey))) {
        hotkey.registered = true;
        keepHotkey(id, hotkey);
        return true;
    }

    HotkeySetting previous;
    // This is the first try for this id, so the combination is kept but marked unregistered.
    if (!getHotkey(id, previous)) {
        // Remembered and shown, but not active: another program holds the combination.
        keepHotkey(id, hotkey);
        return false;
    }
    // The product let the old combination go before trying the new one: take it back, so that
    // the table keeps telling the truth.
    if (previous.registered &&
        !m_product->registerHotkey(id, static_cast<UINT>(previous.modifiers), static_cast<UINT>(previous.virtualKey))) {
        // The old combination could not be taken back either, so the table records it as
        // unregistered. When it was taken back, the table keeps it and the new combination is
        // dropped; both cases return false.
        previous.registered = false;
        keepHotkey(id, previous);
    }
    return false;
}

void DisplaySettingManager::keepHotkey(int id, HotkeySetting hotkey)
{
    // GetLastError is read right after saving, because saveHotkey leaves its answer's error there
    // and later calls could overwrite it.
    const bool saved = saveHotkey(id, hotkey);
    hotkey.stored = SaveAnswer::of(saved, GetLastError());
    if (!saved)
        DebugPrint(L"[DisplaySettingManager] the combination of hotkey %d was not stored (%lu)\n", id,
                   hotkey.stored.error);
    // The entry goes into the table whether or not it was saved.
    storeHotkey(id, hotkey);
}

bool DisplaySettingManager::getHotkey(int id, HotkeySetting& hotkey)
{
    MapLock::Guard guard(m_tableLock);
    const auto found = m_table.find(id);
    if (found == m_table.end())
        return false;
    hotkey = found->second;
    return true;
}

void DisplaySettingManager::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

void DisplaySettingManager::onHotkey(int modifiers, int virtualKey)
{
    // While disabled, pressed hotkeys do nothing. When enabled, the work runs on the displays
    // plug-in's thread, not on this caller's.
    if (!m_enabled)
        return;
    // The resolution hotkey is checked first, so if both ids hold the same combination, only the
    // resolution step runs.
    if (matchesHotkey(kNextResolution, modifiers, virtualKey))
        post(&DisplaySettingManager::nextResolution);
    else if (matchesHotkey(kNextRefreshRate, modifiers, virtualKey))
        post(&DisplaySettingManager::nextRefreshRate);
}

bool DisplaySettingManager::loadHotkey(int id, HotkeySetting& hotkey)
{
    const HotkeyValueNames* names = valueNamesOf(id);
    return names != nullptr && loadHotkeyFrom(*names, hotkey);
}

bool DisplaySettingManager::saveHotkey(int id, const HotkeySetting& hotkey)
{
    const HotkeyValueNames* names = valueNamesOf(id);
    // Numbers are written in decimal ("%u"), which is what storedNumber reads back.
    return answerOfSave(names != nullptr ? saveHotkeyTo(*names, hotkey, L"%u")
                                         : SaveAnswer::refused(ERROR_INVALID_PARAMETER));
}

bool DisplaySettingManager::answerOfSave(const SaveAnswer& answer)
{
    // The answer's error is placed where GetLastError finds it, and keepHotkey reads it there.
    SetLastError(answer.error);
    return answer.isWritten();
}

bool DisplaySettingManager::loadHotkeyFrom(const HotkeyValueNames& names, HotkeySetting& hotkey)
{
    if (m_storage == nullptr)
        return false;
    std::wstring modifiersText;
    std::wstring keyText;
    // Both numbers must be present and valid; the name is optional.
    if (!m_storage->getString(IStorage::kUserScope, names.modifiers, modifiersText) ||
        !m_storage->getString(IStorage::kUserScope, names.virtualKey, keyText))
        return false;
    const std::optional<int> modifiers = storedNumber(modifiersText);
    const std::optional<int> virtualKey = storedNumber(keyText);
    if (!modifiers || !virtualKey)
        return false;
    hotkey.modifiers = *modifiers;
    hotkey.virtualKey = *virtualKey;
    std::wstring name;
    if (!m_storage->getString(IStorage::kUserScope, names.name, name))
        name = getHotkeyText(*modifiers, *virtualKey);
    hotkey.name = limitedName(name);
    return true;
}

SaveAnswer DisplaySettingManager::saveHotkeyTo(const HotkeyValueNames& names, const HotkeySetting& hotkey,
                                               const wchar_t* numberFormat)
{
    if (m_storage == nullptr)
        return SaveAnswer::refused(ERROR_NOT_SUPPORTED);
    SaveAnswer answer = SaveAnswer::written();
    // A failed write does not stop the later ones, but only the first failure's error is kept in
    // the answer.
    const auto write = [&](const wchar_t* name, const std::wstring& text) {
        if (!m_storage->setString(IStorage::kUserScope, name, text) && answer.isWritten())
            answer = SaveAnswer::of(false, GetLastError());
    };
    wchar_t number[16];
    // The format comes from the caller, and the text is cut to the 16-character buffer.
    swprintf(number, std::size(number), numberFormat, hotkey.modifiers);
    write(names.modifiers, number);
    swprintf(number, std::size(number), numberFormat, hotkey.virtualKey);
    write(names.virtualKey, number);
    write(names.name, hotkey.name);
    return answer;
}

void DisplaySettingManager::nextResolution()
{
    DWORD display = 0;
    DEVMODEW current = emptyMode();
    std::list<DisplaySetting> modes;
    std::list<DisplaySetting>::iterator position;
    if (!findCurrentResolution(display, current, modes, position))
        return;
    // The entry before it in the list; from the first, the last.
    const DisplaySetting& next = position == modes.begin() ? modes.back() : *std::prev(position);
    // The resolution steps backwards through the list, wrapping around. With modes [A, B, C] and B
    // current, A is chosen; with A current, C is chosen. A refresh rate of 0 leaves the frequency
    // alone.
    changeMode(display, static_cast<int>(next.width), static_cast<int>(next.height), 0);
}

void DisplaySettingManager::nextRefreshRate()
{
    DWORD display = 0;
    DEVMODEW current = emptyMode();
    std::list<DisplaySetting> modes;
    std::list<DisplaySetting>::iterator position;
    if (!findCurrentResolution(display, current, modes, position))
        return;
    std::list<int> rates;
    position->getRefreshRates(rates);
    // A current frequency that is not among this resolution's offered rates leaves the mode
    // unchanged.
    const auto rate = std::find(rates.begin(), rates.end(), static_cast<int>(current.dmDisplayFrequency));
    if (rate == rates.end())
        return;
    const auto next = std::next(rate);
    // Rates go up in ascending order and wrap around: with 60, 75 and 144 offered and 144 current,
    // 60 is next. A width and height of 0 keep the resolution.
    changeMode(display, 0, 0, next == rates.end() ? rates.front() : *next);
}

bool DisplaySettingManager::findCurrentResolution(DWORD& display, DEVMODEW& current, std::list<DisplaySetting>& modes,
                                                  std::list<DisplaySetting>::iterator& position)
{
    display = m_displays.getCurrentDisplay();
    if (!m_settings.getMode(display, current))
        return false;
    m_settings.getModes(display, modes);
    // The search runs from the end, so when a resolution is listed twice, the last entry wins.
    const auto found = std::find_if(modes.rbegin(), modes.rend(), [&](const DisplaySetting& mode) {
        return mode.width == current.dmPelsWidth && mode.height == current.dmPelsHeight;
    });
    if (found == modes.rend())
        return false;
    // A reverse iterator's base() points one past its element, so prev() gives the forward
    // iterator to the match itself.
    position = std::prev(found.base());
    return true;
}

void DisplaySettingManager::onModeChanged(DWORD, const DEVMODEW*) {}

bool DisplaySettingManager::changeMode(DWORD display, int width, int height, int refreshRate)
{
    DEVMODEW current = emptyMode();
    if (!m_settings.getMode(display, current))
        return false;
    // The copy keeps the current values, and dmFields is cleared so only the fields set below are
    // applied.
    DEVMODEW mode = current;
    mode.dmFields = 0;
    // A zero width or height, or a size equal to the current one, leaves the resolution out of the
    // change.
    if (width != 0 && height != 0 &&
        (static_cast<DWORD>(width) != current.dmPelsWidth || static_cast<DWORD>(height) != current.dmPelsHeight)) {
        mode.dmPelsWidth = static_cast<DWORD>(width);
        mode.dmPelsHeight = static_cast<DWORD>(height);
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    }
    if (refreshRate != 0 && static_cast<DWORD>(refreshRate) != current.dmDisplayFrequency) {
        mode.dmDisplayFrequency = static_cast<DWORD>(refreshRate);
        mode.dmFields |= DM_DISPLAYFREQUENCY;
    }
    // Returns false without calling setMode when nothing differs from the current mode.
    if (mode.dmFields == 0 || !m_settings.setMode(display, mode))
        return false;
    // onModeChanged receives the mode as it was before the change.
    onModeChanged(display, &current);
    return true;
}

bool DisplaySettingManager::matchesHotkey(int id, int modifiers, int virtualKey)
{
    HotkeySetting hotkey;
    return getHotkey(id, hotkey) && hotkey.modifiers == modifiers && hotkey.virtualKey == virtualKey;
}

std::wstring DisplaySettingManager::getHotkeyText(int modifiers, int virtualKey)
{
    std::wstring text;
    if (modifiers & MOD_CONTROL)
        text += L"Ctrl + ";
    if (modifiers & MOD_SHIFT)
        text += L"Shift + ";
    if (modifiers & MOD_ALT)
        text += L"Alt + ";
    if (modifiers & MOD_WIN)
        text += L"Win + ";
    // GetKeyNameTextW expects the scan code in bits 16 to 23 and the extended-key flag in bit 24.
    // The 0x100 set here lands there after the shift by 16.
    LONG scanCode = static_cast<LONG>(MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC));
    if (isExtendedKey(virtualKey))
        scanCode |= 0x100;
    wchar_t name[120] = {};
    // The buffer is zero-filled, so a failed lookup leaves an empty key name after the modifiers.
    GetKeyNameTextW(scanCode << 16, name, 119);
    return text + name;
}

void DisplaySettingManager::storeHotkey(int id, const HotkeySetting& hotkey)
{
    MapLock::Guard guard(m_tableLock);
    // An entry for this id is inserted or replaced.
    m_table[id] = hotkey;
}

void DisplaySettingManager::clearTable()
{
    MapLock::Guard guard(m_tableLock);
    // Entries are dropped without unregistering their hotkeys with the product.
    m_table.clear();
}

void DisplaySettingManager::post(void (DisplaySettingManager::*step)())
{
    // The job calls the member on this raw pointer on the displays plug-in's thread, so the
    // manager must outlive any posted job.
    std::shared_ptr<IVMKJob> job = std::make_shared<MemberFuncJob<DisplaySettingManager>>(0, step, this);
    m_displays.post(&job, nullptr);
}

} // namespace VMK
