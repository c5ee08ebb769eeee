/*
 * Adds the brand's behaviour to the base displays manager. It makes the brand's preferred display
 * current, keeps the user's display across re-enumerations by matching its uid, and trims mode
 * lists to the brand's resolutions. It routes display, hotkey and rotation messages itself. The
 * hotkey-setting interfaces are forwarded to the DisplaySettingManager_Tavo that makeHotkeyManager
 * creates; each forwarder checks that this manager exists, since it is absent before init(). HDR
 * questions are answered from m_hdr, which init() starts once the displays have been enumerated.
 */
#include "DisplaysManager_Tavo.h"

#include "BrandDisplayPreference.h"
#include "BrandModeList.h"
#include "DisplaySetDiff.h"
#include "DisplaySettingManager_Tavo.h"

#include <ProgramWindows.h>
#include <SystemEventId.h>
#include <SystemInfo.h>
#include <WmNotificationArgs.h>

#include <atomic>

namespace VMK {
namespace {

// The tick count of the last hotkey message acted on; one for the process.
std::atomic<DWORD> g_lastHotkeyTick{0};

} // namespace

DisplaysManager_Tavo::DisplaysManager_Tavo(IProduct* product) : DisplaysManager(product) {}

DisplaysManager_Tavo::~DisplaysManager_Tavo()
{
    // No event may reach the brand's handler while the base takes the plug-in down.
    dropSubscriptions();
}

void DisplaysManager_Tavo::init()
{
    // Events are subscribed before the first enumeration, and m_hdr.start() runs last because it
    // reads the active displays through this manager.
    subscribeSystemEvents();
    enumerate();
    // The default display is made current here without being stored, unlike in reEnumerate().
    replaceCurrentDisplay(defaultDisplay());
    startServices();
    announceRunning(1);
    listener().subscribe(product(), kDisplayRotationChanged, static_cast<ISystemEvent*>(this));
    m_hdr.start();
}

std::unique_ptr<DisplaySettingManager> DisplaysManager_Tavo::makeHotkeyManager()
{
    // This object serves as both references the brand manager takes.
    return std::make_unique<DisplaySettingManager_Tavo>(product(), *this, *this);
}

DisplaySettingManager_Tavo* DisplaysManager_Tavo::brandHotkeys() const
{
    // Returns null when there is no manager yet or it is of another type, so every forwarder below
    // checks the result.
    return dynamic_cast<DisplaySettingManager_Tavo*>(hotkeys());
}

void DisplaysManager_Tavo::completeSnapshot(DisplaySnapshot& snapshot)
{
    // The version 6.1 check is Windows 7 and later; on older systems records keep no output
    // technology.
    if (IsWindowsVersionOrGreater(6, 1))
        setOutputTechnologies(snapshot);
}

DWORD DisplaysManager_Tavo::defaultDisplay()
{
    return preferredBrandDisplay(table().records());
}

void DisplaysManager_Tavo::reEnumerateDelayed(const DisplayRecordMap& before)
{
    scheduleReEnumeration(kSessionReEnumerationDelayMs, before);
}

DWORD DisplaysManager_Tavo::displayToKeep(DWORD before, const DisplayRecordMap& beforeRecords)
{
    // `now` is read after enumerate() has run. For example, if id 2 was current with uid U, then 2
    // is kept when 2 is still active with U; otherwise it becomes the id that now carries U (say
    // 5); failing both it falls back to defaultDisplay().
    const DisplayTable now = table();
    const auto was = beforeRecords.find(before);
    if (was != beforeRecords.end()) {
        const std::wstring uid = DisplayTable::uidOf(was->second);
        const DisplayInfo* same = now.find(before);
        if (same != nullptr && same->isActive && DisplayTable::uidOf(*same) == uid)
            return before;
        if (const DWORD moved = now.findByUid(uid, false))
            return moved;
    }
    return defaultDisplay();
}

bool DisplaysManager_Tavo::reEnumerate()
{
    // The old records and the current id are captured before enumerate() replaces them, so the uid
    // lookup and the diff compare old against new.
    const DisplayRecordMap before = table().records();
    const DWORD current = currentDisplayId();
    enumerate();
    const DWORD kept = displayToKeep(current, before);
    replaceCurrentDisplay(kept);
    // The kept display is stored after every enumeration, even when it did not change.
    storeUidOf(kDisplaySetting, kept);
    std::vector<DispConfigChangedEventArgs::IdPair> pairs;
    // The current screen is restored only when the diff found a change, but the change event is
    // published either way with the changed flag.
    const bool changed = diffDisplays(before, pairs);
    if (changed)
        restoreCurrentScreen();
    DisplayChangeEvents::publish(product(), changed, std::move(pairs));
    return true;
}

bool DisplaysManager_Tavo::getModes(DWORD display, std::list<DisplaySetting>& modes)
{
    // The base's result is ignored; modes are trimmed only when the display's record is found, and
    // the method always returns true.
    DisplaysManager::getModes(display, modes);
    DisplayInfo record;
    if (getDisplayInfo(display, record))
        keepBrandResolutions(modes, record.nativeWidth, record.nativeHeight);
    return true;
}

void DisplaysManager_Tavo::onSystemEvent(int id, SystemEventArgs* args)
{
    const auto* message = dynamic_cast<const WmNotificationArgs*>(args);
    // Events without window-message arguments are dropped here, even those the base would
    // otherwise handle.
    if (message == nullptr)
        return;
    switch (id) {
    case kDisplayChanged: reEnumerate(); break;
    case kHotkey: onHotkey(message->lParam); break;
    case kDisplayRotationChanged: onRotation(message->lParam); break;
    default: DisplaysManager::onSystemEvent(id, args); break;
    }
}

void DisplaysManager_Tavo::onHotkey(LPARAM keys)
{
    DisplaySettingManager_Tavo* manager = brandHotkeys();
    if (manager == nullptr)
        return;
    const DWORD now = GetTickCount();
    // The unsigned subtraction survives the GetTickCount wrap: with the last press at 0xFFFFFFF0
    // and now at 0x60, the difference is 112 ms, so the press is ignored.
    if (now - g_lastHotkeyTick.load() < kHotkeySpacingMs)
        return;
    g_lastHotkeyTick = now;
    // As in WM_HOTKEY, the low word of lParam carries the modifiers and the high word the virtual
    // key.
    manager->onHotkey(LOWORD(keys), HIWORD(keys));
}

void DisplaysManager_Tavo::onRotation(LPARAM angle)
{
    const HWND dialog = g_mainDialogWindow.load();
    // The stored handle may name a window that is gone, so IsWindow is checked before posting.
    if (dialog == nullptr || !IsWindow(dialog))
        return;
    // The post does not wait for the dialog; a failure is only logged.
    if (!PostMessageW(dialog, WM_COMMAND, kRotationCommand, angle))
        OutputDebugStringW(L"DisplaysManager_Tavo: the main dialog missed a rotation\n");
}

void DisplaysManager_Tavo::getHotkeyText(std::wstring& text, int modifiers, int virtualKey)
{
    text = DisplaySettingManager::getHotkeyText(modifiers, virtualKey);
}

bool DisplaysManager_Tavo::changeModeAsync(DWORD display, int width, int height, int refreshRate, int scaling)
{
    DisplaySettingManager_Tavo* manager = brandHotkeys();
    return manager != nullptr && manager->changeModeAsync(display, width, height, refreshRate, scaling);
}

// Before init() there is no manager to hold the change.
SaveAnswer DisplaysManager_Tavo::addCycleValue(int feature, int value)
{
    DisplaySettingManager_Tavo* manager = brandHotkeys();
    return manager != nullptr ? manager->addCycleValue(feature, value) : SaveAnswer::refused(ERROR_NOT_READY);
}

SaveAnswer DisplaysManager_Tavo::removeCycleValue(int feature, int value)
{
    DisplaySettingManager_Tavo* manager = brandHotkeys();
    return manager != nullptr ? manager->removeCycleValue(feature, value) : SaveAnswer::refused(ERROR_NOT_READY);
}

SaveAnswer DisplaysManager_Tavo::setHotkeyEnabled(int feature, bool enabled)
{
    DisplaySettingManager_Tavo* manager = brandHotkeys();
    return manager != nullptr ? manager->setHotkeyEnabled(feature, enabled) : SaveAnswer::refused(ERROR_NOT_READY);
}

bool DisplaysManager_Tavo::isHotkeyEnabled(int feature, bool* enabled)
{
    DisplaySettingManager_Tavo* manager = brandHotkeys();
    // Returns false when there is no manager, and `enabled` is then left untouched.
    return manager != nullptr && manager->isHotkeyEnabled(feature, enabled);
}

bool DisplaysManager_Tavo::getCycleList(int feature, std::wstring& list)
{
    DisplaySettingManager_Tavo* manager = brandHotkeys();
    return manager != nullptr && manager->getCycleList(feature, list);
}

bool DisplaysManager_Tavo::isHdrEnabled(DWORD display)
{
    // The id is resolved before the lookup; a display the watch has not seen answers false.
    return m_hdr.isHdr(resolveDisplay(display));
}

void DisplaysManager_Tavo::setMonitorName(DWORD displayId, const std::wstring& name)
{
    // An unknown id changes nothing.
    changeRecords([&](DisplayRecordMap& records) {
        const auto record = records.find(displayId);
        if (record != records.end())
            record->second.monitorName = name;
    });
}

} // namespace VMK
