#include "DisplaySettingManager_Tavo.h"

#include "BrandHotkeyFeatures.h"
#include "DisplaySettingConfirmation.h"
#include "FeatureBalloonTexts.h"

#include <ColourModeRule.h>
#include <IDdc.h>
#include <IDdcSupport.h>

#include <ColorUtilityServices.h>
#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IStorage.h>
#include <IVMKThread.h>
#include <LanguageCodes.h>
#include <LanguageLibrary.h>
#include <MemberFuncJob.h>
#include <MemberFuncJob_T1.h>
#include <MemberFuncJob_T2.h>
#include <MemberFuncJob_T5.h>
#include <PathComponent.h>
#include <TrayMessage.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <optional>

namespace VMK {

namespace {

constexpr int kCrosshairCode = 0xEC;
constexpr int kScalingCode = 0x86;
// "AppPath" is read into a buffer of 520 bytes: at most 259 characters and the terminator.
constexpr size_t kAppPathMaxLength = 259;
// At most this many reads, a second apart, wait for a new mode to take effect.
constexpr int kModeChecks = 10;
constexpr DWORD kModeCheckPauseMs = 1000;
// The confirmation opens this long after the change took effect.
constexpr DWORD kConfirmationDelayMs = 1000;
constexpr const wchar_t* kConfirmationPage = L"dialog_confirm_change.html";
// A mode the monitor cannot show leaves the person nothing to click: unanswered this long, the
// confirmation ends as a refusal and the previous mode comes back.
constexpr DWORD kConfirmationTimeLimitMs = 15000;
// How often a hotkey pressed while its monitor is enumerated looks whether that has ended.
constexpr UINT kEnumerationLookMs = 250;

using Cycle = void (DisplaySettingManager_Tavo::*)();

// The cycle of each feature index.
constexpr Cycle kCycles[kBrandFeatureCount] = {
    &DisplaySettingManager_Tavo::cycleColorMode, &DisplaySettingManager_Tavo::cycleCrosshair,
    &DisplaySettingManager_Tavo::cycleSniper, &DisplaySettingManager_Tavo::cycleDarklift,
    &DisplaySettingManager_Tavo::cycleNightVision};

// The value that counts of a feature's VCP reading: of the colour mode only its low byte.
int featureValue(int code, int value)
{
    return code == kColourModeCode ? (value & 0xFF) : value;
}

// A stored decimal number; nullopt for text that is none.
std::optional<int> decimalOf(const std::wstring& text)
{
    if (text.empty())
        return std::nullopt;
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != L'\0' || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

std::wstring joined(const std::vector<int>& values)
{
    std::wstring text;
    for (const int value : values) {
        if (!text.empty())
            text += L',';
        text += std::to_wstring(value);
    }
    return text;
}

bool sameMode(const DEVMODEW& a, const DEVMODEW& b)
{
    return a.dmPelsWidth == b.dmPelsWidth && a.dmPelsHeight == b.dmPelsHeight &&
           a.dmDisplayFrequency == b.dmDisplayFrequency;
}

} // namespace

DisplaySettingManager_Tavo::DisplaySettingManager_Tavo(IProduct* product, IDisplay& displays,
                                                       IDisplaySettings& settings)
    : DisplaySettingManager(product, displays, settings)
{
}

DisplaySettingManager_Tavo::~DisplaySettingManager_Tavo()
{
    // Every change was stored as it was made; what is refused now was refused then, and told.
    if (const SaveAnswer answer = saveCycleLists(); !answer.isWritten())
        DebugPrint(L"[DisplaySettingManager_Tavo] the cycle lists were not stored at the end (%lu)\n", answer.error);
}

void DisplaySettingManager_Tavo::init()
{
    clearTable();
    // Feature order is ascending hotkey id order.
    for (int index = 0; index < kBrandFeatureCount; ++index) {
        const BrandHotkeyFeature& feature = *brandFeatureAt(index);
        HotkeySetting hotkey;
        hotkey.registered = true;
        if (!loadHotkey(feature.hotkeyId, hotkey)) {
            hotkey.modifiers = feature.modifiers;
            hotkey.virtualKey = feature.virtualKey;
            hotkey.name = feature.defaultName;
        }
        if (!registerHotkey(feature.hotkeyId, hotkey.modifiers, hotkey.virtualKey, hotkey.name.c_str()))
            OutputDebugStringW(L"Failed to register hot key.\n");
    }
    // The display-mode hotkeys the person set on the Hotkeys page, kept under the base's
    // settings: without them the combination would last only until the program ends.
    for (const int id : {kNextResolution, kNextRefreshRate}) {
        HotkeySetting hotkey;
        if (loadHotkey(id, hotkey) &&
            !registerHotkey(id, hotkey.modifiers, hotkey.virtualKey, hotkey.name.c_str()))
            OutputDebugStringW(L"Failed to register hot key.\n");
    }
    readSwitches();
    readCycleLists();
    loadLanguageLibrary();
    const ResourceModuleHold resources;
    for (int index = 0; index < kBrandFeatureCount; ++index)
        m_texts[index] = loadFeatureBalloonTexts(resources.module(), index);
}

void DisplaySettingManager_Tavo::onHotkey(int modifiers, int virtualKey)
{
    // The hotkey editor switches every hotkey off while it captures a combination.
    if (!isEnabled())
        return;
    auto* execute = dynamic_cast<IExecute*>(product());
    for (int index = 0; index < kBrandFeatureCount; ++index) {
        if (!m_switches[index] || !matchesHotkey(brandFeatureAt(index)->hotkeyId, modifiers, virtualKey))
            continue;
        if (execute == nullptr)
            return;
        // This runs inside the hotkey's event dispatch, under the bus's lock, and the cycle
        // waits for the DDC thread, which may itself wait for that lock to publish a value: the
        // cycle is queued, never run at once, so that it runs once the dispatch is over.
        std::shared_ptr<IVMKJob> job =
            std::make_shared<MemberFuncJob<DisplaySettingManager_Tavo>>(0, kCycles[index], this);
        execute->runOnUiThread(&job, nullptr, IVMKThread::kPostPriorityQueued);
        return;
    }
    // The resolution and refresh-rate hotkeys stay the base's: the display page may register
    // them, and a combination taken from every other program must then do what it says.
    DisplaySettingManager::onHotkey(modifiers, virtualKey);
}

bool DisplaySettingManager_Tavo::loadHotkey(int id, HotkeySetting& hotkey)
{
    const BrandHotkeyFeature* feature = brandFeatureAt(brandFeatureOfHotkey(id));
    if (feature == nullptr)
        return DisplaySettingManager::loadHotkey(id, hotkey);
    return loadHotkeyFrom(feature->combination, hotkey);
}

bool DisplaySettingManager_Tavo::saveHotkey(int id, const HotkeySetting& hotkey)
{
    const BrandHotkeyFeature* feature = brandFeatureAt(brandFeatureOfHotkey(id));
    if (feature == nullptr)
        return DisplaySettingManager::saveHotkey(id, hotkey);
    return answerOfSave(saveHotkeyTo(feature->combination, hotkey, L"%d"));
}

void DisplaySettingManager_Tavo::cycleColorMode()
{
    cycleFeature(0);
}

void DisplaySettingManager_Tavo::cycleCrosshair()
{
    cycleFeature(1);
}

void DisplaySettingManager_Tavo::cycleSniper()
{
    cycleFeature(2);
}

void DisplaySettingManager_Tavo::cycleNightVision()
{
    cycleFeature(4);
}

void DisplaySettingManager_Tavo::cycleDarklift()
{
    cycleFeature(3);
}

void DisplaySettingManager_Tavo::cycleFeature(int index)
{
    const BrandHotkeyFeature* feature = brandFeatureAt(index);
    if (feature == nullptr || m_lists[index].empty())
        return;
    const int display = static_cast<int>(displays().getCurrentDisplay());
    // A monitor still being enumerated has not told what it offers or holds: the press waits for
    // its enumeration, as a write to it would, rather than being lost.
    auto* support = dynamic_cast<IDdcSupport*>(product() != nullptr ? product()->getPlugin(kDdcPluginId) : nullptr);
    if (support != nullptr && support->isBeingEnumerated(display)) {
        cycleOnceEnumerated(index);
        return;
    }
    IDdc* ddc = runningDdc();
    if (ddc == nullptr)
        return;
    const std::vector<int>& list = m_lists[index];
    const int code = feature->vcpCode;
    int type = 0;
    int maximum = 0;
    int current = 0;
    // The list is every monitor's; whether this one takes colour modes is asked as it is written,
    // and the person who pressed the keys is told why nothing changed.
    if (code == kColourModeCode && !ColourModesOpen(ddc, display)) {
        DebugPrint(L"[DisplaySettingManager_Tavo] no colour mode written to display 0x%x: %ls\n", display,
                   kColourModesClosedReason);
        showBalloon(kColourModesClosedReason);
        return;
    }
    // A monitor that neither reported the feature nor lists it in its capabilities lacks it.
    if (!ddc->queryVcp(display, code, type, maximum, current))
        return;
    current = featureValue(code, current);
    const auto found = std::find(list.begin(), list.end(), current);
    const int next = found == list.end() || std::next(found) == list.end() ? list.front() : *std::next(found);
    if (!ddc->setVcpSync(display, code, next))
        return;
    // A monitor acknowledges a write of a value it does not offer and ignores it: what it
    // reports afterwards is its answer.
    int reported = 0;
    if (!ddc->getVcpSync(display, code, type, maximum, reported) || featureValue(code, reported) != next)
        return;
    showChangeBalloon(index, current, next);
    if (code == kCrosshairCode && product() != nullptr) {
        DataEventArgs args(next != 0 ? L"crosshair_on_hotkey" : L"crosshair_off_hotkey");
        product()->fireDataEvent(kDdcPluginId, &args);
    }
}

void DisplaySettingManager_Tavo::cycleOnceEnumerated(int index)
{
    auto* execute = dynamic_cast<IExecute*>(product());
    std::shared_ptr<IVMKJob> job =
        std::make_shared<MemberFuncJob_T1<DisplaySettingManager_Tavo, int>>(0, &DisplaySettingManager_Tavo::cycleFeature,
                                                                           this, index);
    if (execute == nullptr || !execute->startTimer(0, kEnumerationLookMs, false, &job, nullptr))
        DebugPrint(L"[DisplaySettingManager_Tavo] the hotkey of feature %d is lost: no timer\n", index);
}

void DisplaySettingManager_Tavo::showChangeBalloon(int index, int oldValue, int newValue)
{
    std::map<int, std::wstring>& texts = m_texts[index];
    showBalloon(texts[oldValue] + L" -> " + texts[newValue]);
}

void DisplaySettingManager_Tavo::showBalloon(const std::wstring& text)
{
    if (product() != nullptr) {
        auto* preferences = dynamic_cast<IPreference*>(product()->getPlugin(kPreferencePluginId));
        if (preferences != nullptr && !preferences->getAppSyncMessaging())
            return;
    }
    ShowTrayMessage(text.c_str());
}

SaveAnswer DisplaySettingManager_Tavo::saveCycleLists()
{
    if (storage() == nullptr)
        return SaveAnswer::refused(ERROR_NOT_SUPPORTED);
    SaveAnswer answer = SaveAnswer::written();
    for (int index = 0; index < kBrandFeatureCount; ++index) {
        if (!storage()->setString(IStorage::kUserScope, brandFeatureAt(index)->listSetting, joined(m_lists[index])) &&
            answer.isWritten())
            answer = SaveAnswer::of(false, GetLastError());
    }
    return answer;
}

void DisplaySettingManager_Tavo::readSwitches()
{
    m_switches.fill(true);
    if (storage() == nullptr)
        return;
    for (int index = 0; index < kBrandFeatureCount; ++index) {
        std::wstring text;
        if (storage()->getString(IStorage::kUserScope, brandFeatureAt(index)->switchSetting, text))
            m_switches[index] = std::wcstol(text.c_str(), nullptr, 10) == 1;
    }
}

void DisplaySettingManager_Tavo::readCycleLists()
{
    if (storage() == nullptr)
        return;
    for (int index = 0; index < kBrandFeatureCount; ++index) {
        std::wstring text;
        if (!storage()->getString(IStorage::kUserScope, brandFeatureAt(index)->listSetting, text))
            continue;
        std::vector<int>& list = m_lists[index];
        size_t start = 0;
        while (start <= text.size()) {
            const size_t comma = std::min(text.find(L',', start), text.size());
            // A piece that is no number (an empty one included) is skipped, not taken as 0.
            if (const std::optional<int> value = decimalOf(text.substr(start, comma - start)))
                list.push_back(*value);
            start = comma + 1;
        }
    }
}

void DisplaySettingManager_Tavo::loadLanguageLibrary()
{
    HMODULE library = nullptr;
    std::wstring folder;
    if (storage() != nullptr && storage()->getString(IStorage::kMachineScope, L"AppPath", folder) &&
        !folder.empty() && folder.size() <= kAppPathMaxLength) {
        // The language code may come from the user's registry: it only picks a file of that folder.
        const std::wstring path = folder + L"\\resource-" + safePathComponent(GetUiLanguageCode()) + L".dll";
        library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    // Without one the program's own module holds the English texts.
    ReplaceLanguageLibrary(library);
}

IDdc* DisplaySettingManager_Tavo::runningDdc()
{
    IPlugin* plugin = product() != nullptr ? product()->getPlugin(kDdcPluginId) : nullptr;
    auto* ddc = dynamic_cast<IDdc*>(plugin);
    return ddc != nullptr && plugin->getState() == kPluginRunning ? ddc : nullptr;
}

void DisplaySettingManager_Tavo::getHotkeyText(std::wstring& text, int modifiers, int virtualKey)
{
    text = DisplaySettingManager::getHotkeyText(modifiers, virtualKey);
}

bool DisplaySettingManager_Tavo::changeModeAsync(DWORD display, int width, int height, int refreshRate, int scaling)
{
    std::shared_ptr<IVMKJob> job = std::make_shared<MemberFuncJob_T5<DisplaySettingManager_Tavo, DWORD, int, int, int, int>>(
        0, &DisplaySettingManager_Tavo::runModeChangeWithScaling, this, displays().resolveDisplay(display), width,
        height, refreshRate, scaling);
    return displays().post(&job, nullptr);
}

void DisplaySettingManager_Tavo::runModeChangeWithScaling(DWORD display, int width, int height, int refreshRate,
                                                          int scaling)
{
    IPlugin* plugin = product() != nullptr ? product()->getPlugin(kDdcPluginId) : nullptr;
    if (auto* ddc = dynamic_cast<IDdc*>(plugin)) {
        int type = 0;
        int maximum = 0;
        int current = 0;
        // The monitor whose mode changes scales its picture, whichever display is current; one
        // that does not report scaling is not written.
        if (ddc->queryVcp(static_cast<int>(display), kScalingCode, type, maximum, current)) {
            m_lastScaling = current;
            if (scaling != current)
                ddc->setVcp(static_cast<int>(display), kScalingCode, scaling, nullptr);
        }
    }
    changeMode(display, width, height, refreshRate);
}

void DisplaySettingManager_Tavo::onModeChanged(DWORD display, const DEVMODEW* previous)
{
    if (previous == nullptr)
        return;
    DEVMODEW current{};
    current.dmSize = sizeof(current);
    for (int check = 0; check < kModeChecks; ++check) {
        if (!settings().getMode(display, current) || !sameMode(current, *previous))
            break;
        Sleep(kModeCheckPauseMs);
    }
    auto* execute = dynamic_cast<IExecute*>(product());
    if (execute == nullptr)
        return;
    std::shared_ptr<IVMKJob> job = std::make_shared<MemberFuncJob_T2<DisplaySettingManager_Tavo, DWORD, DEVMODEW>>(
        0, &DisplaySettingManager_Tavo::confirmModeChange, this, display, *previous);
    execute->runOnUiThread(&job, nullptr, IVMKThread::kPostPriority);
}

void DisplaySettingManager_Tavo::confirmModeChange(DWORD display, DEVMODEW previous)
{
    std::unique_ptr<IHtmlMsgBoxVM> viewModel = CreateDisplaySettingConfirmationVM(displays(), settings());
    Sleep(kConfirmationDelayMs);
    INT_PTR result = 0;
    if (viewModel) {
        HtmlMessageBox::Style style;
        style.caption = false;
        style.topmost = true;
        style.centred = true;
        style.timeLimitMs = kConfirmationTimeLimitMs;
        result = HtmlMessageBox::DoModal(*viewModel, kConfirmationPage, style);
    }
    // Only a confirmation keeps the new mode: a page that closes itself or cannot be shown
    // leaves the user with the mode that worked.
    if (result != 1)
        settings().setMode(display, previous);
}

// A list change the settings do not take is taken back: the list shows what the next start reads.
SaveAnswer DisplaySettingManager_Tavo::addCycleValue(int feature, int value)
{
    if (brandFeatureAt(feature) == nullptr)
        return SaveAnswer::refused(ERROR_INVALID_PARAMETER);
    std::vector<int>& list = m_lists[feature];
    if (std::find(list.begin(), list.end(), value) != list.end())
        return SaveAnswer::written();
    list.push_back(value);
    const SaveAnswer answer = saveCycleLists();
    if (!answer.isWritten())
        list.pop_back();
    return answer;
}

SaveAnswer DisplaySettingManager_Tavo::removeCycleValue(int feature, int value)
{
    if (brandFeatureAt(feature) == nullptr)
        return SaveAnswer::refused(ERROR_INVALID_PARAMETER);
    std::vector<int>& list = m_lists[feature];
    const auto found = std::find(list.begin(), list.end(), value);
    const bool listed = found != list.end();
    const auto place = found - list.begin();
    if (listed)
        list.erase(found);
    const SaveAnswer answer = saveCycleLists();
    if (!answer.isWritten() && listed)
        list.insert(list.begin() + place, value);
    return answer;
}

// A switch the settings do not take stays as it was.
SaveAnswer DisplaySettingManager_Tavo::setHotkeyEnabled(int feature, bool enabled)
{
    const BrandHotkeyFeature* described = brandFeatureAt(feature);
    if (described == nullptr)
        return SaveAnswer::refused(ERROR_INVALID_PARAMETER);
    if (storage() == nullptr)
        return SaveAnswer::refused(ERROR_NOT_SUPPORTED);
    const bool stored = storage()->setString(IStorage::kUserScope, described->switchSetting, enabled ? L"1" : L"0");
    const SaveAnswer answer = SaveAnswer::of(stored, GetLastError());
    if (stored)
        m_switches[feature] = enabled;
    return answer;
}

bool DisplaySettingManager_Tavo::isHotkeyEnabled(int feature, bool* enabled)
{
    const bool known = brandFeatureAt(feature) != nullptr;
    if (enabled != nullptr)
        *enabled = known && m_switches[feature];
    return known;
}

bool DisplaySettingManager_Tavo::getCycleList(int feature, std::wstring& list)
{
    if (brandFeatureAt(feature) == nullptr) {
        list.clear();
        return false;
    }
    list = joined(m_lists[feature]);
    return true;
}

} // namespace VMK
