/*
 * Implements the displays fake: two active monitors built at construction, lookups by id that
 * treat 0 as the current monitor, and a text line in calls for every change asked. Setters log but
 * change no state, so a test that wants another current monitor, mode or rotation sets the field
 * directly, and the readers answer those fields.
 */
#include "FakeDisplayPlugin.h"

namespace test {
namespace {

// Only id, the active flag, maker, name and serial are set; the rest keep DisplayInfo's defaults.
VMK::DisplayInfo monitor(DWORD id, const wchar_t* maker, const wchar_t* name, const wchar_t* serial)
{
    VMK::DisplayInfo record;
    record.displayId = static_cast<std::int32_t>(id);
    record.isActive = true;
    record.manufacturer = maker;
    record.monitorName = name;
    record.serialNumber = serial;
    return record;
}

} // namespace

// Order matters: the first record is position 1 for getScreenIndex and comes first from
// getActiveDisplayInfos.
FakeDisplayPlugin::FakeDisplayPlugin()
{
    records.push_back(monitor(kFirst, L"Dell", L"DELL S2817Q", L"J42MC774133I"));
    records.push_back(monitor(kSecond, L"TAVO", L"Q27G", L"ABC123"));
}

// current is left unchanged, so the answer is the current display as it was before the call.
DWORD FakeDisplayPlugin::setCurrentDisplay(DWORD display)
{
    calls.push_back(L"setCurrentDisplay " + std::to_wstring(display));
    return current;
}

DWORD FakeDisplayPlugin::setCurrentScreen(DWORD display)
{
    calls.push_back(L"setCurrentScreen " + std::to_wstring(display));
    return current;
}

// Positions count from 1: kSecond gives 2, and an id not listed also gives 1.
int FakeDisplayPlugin::getScreenIndex(DWORD display)
{
    int index = 1;
    for (const VMK::DisplayInfo& record : records) {
        if (static_cast<DWORD>(record.displayId) == display)
            return index;
        ++index;
    }
    return 1;
}

bool FakeDisplayPlugin::getDisplayInfo(DWORD display, VMK::DisplayInfo& record)
{
    // 0 means the current monitor.
    const DWORD wanted = display == 0 ? current : display;
    for (const VMK::DisplayInfo& entry : records) {
        if (static_cast<DWORD>(entry.displayId) == wanted) {
            record = entry;
            return true;
        }
    }
    return false;
}

bool FakeDisplayPlugin::getActiveDisplayInfos(std::list<VMK::DisplayInfo>& list)
{
    list = records;
    // An emptied records list makes this answer false.
    return !list.empty();
}

bool FakeDisplayPlugin::setNativeResolution(DWORD display)
{
    calls.push_back(L"setNativeResolution " + std::to_wstring(display));
    // The call is logged even when nativeAnswer is false.
    return nativeAnswer;
}

LONG FakeDisplayPlugin::setPrimary(DWORD display)
{
    calls.push_back(L"setPrimary " + std::to_wstring(display));
    return 0;
}

LONG FakeDisplayPlugin::clone()
{
    calls.push_back(L"clone");
    return 0;
}

LONG FakeDisplayPlugin::extend()
{
    calls.push_back(L"extend");
    return 0;
}

LONG FakeDisplayPlugin::setRotation(DWORD display, int value)
{
    calls.push_back(L"setRotation " + std::to_wstring(display) + L" " + std::to_wstring(value));
    return 0;
}

LONG FakeDisplayPlugin::getRotation(DWORD, int& value)
{
    value = rotation;
    return 0;
}

bool FakeDisplayPlugin::getModes(DWORD, std::list<VMK::DisplaySetting>& list)
{
    list = modes;
    return true;
}

// The three fields are written even when the answer is false; modeWidth 0, its default, means no
// mode.
bool FakeDisplayPlugin::getMode(DWORD, DEVMODEW& mode)
{
    mode.dmPelsWidth = modeWidth;
    mode.dmPelsHeight = modeHeight;
    mode.dmDisplayFrequency = modeRate;
    return modeWidth != 0;
}

bool FakeDisplayPlugin::changeMode(DWORD display, int width, int height, int refreshRate)
{
    calls.push_back(L"changeMode " + std::to_wstring(display) + L" " + std::to_wstring(width) + L" " +
                    std::to_wstring(height) + L" " + std::to_wstring(refreshRate));
    // Always false, whatever was logged.
    return false;
}

bool FakeDisplayPlugin::registerHotkey(int id, int modifiers, int virtualKey, const wchar_t* name)
{
    // The name is appended after the three numbers, separated by spaces.
    calls.push_back(L"registerHotkey " + std::to_wstring(id) + L" " + std::to_wstring(modifiers) + L" " +
                    std::to_wstring(virtualKey) + L" " + name);
    return true;
}

bool FakeDisplayPlugin::getHotkey(int id, VMK::HotkeySetting& hotkey)
{
    // Hotkeys come only from the map the test fills; an absent id leaves hotkey untouched.
    auto found = hotkeys.find(id);
    if (found == hotkeys.end())
        return false;
    hotkey = found->second;
    return true;
}

} // namespace test
