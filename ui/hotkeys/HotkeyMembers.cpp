#include "HotkeyMembers.h"

#include "HotkeyNameTable.h"
#include "HotkeySaveTickets.h"
#include "HotkeySwitch.h"

#include "viewmodels/JsonHelper.h"
#include "viewmodels/StoreRefusal.h"

#include <IDdc.h>
#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <IDisplaySettings2.h>
#include <IDisplaySettings3.h>
#include <ProgramWindows.h>

#include <cerrno>
#include <climits>
#include <cwchar>

namespace VMK {
namespace {

// The page's names of the five features, in the plug-in's feature order.
constexpr const wchar_t* kFeatureNames[] = {L"colormode", L"crosshair", L"sniper", L"darklift", L"sniperNightVision"};
constexpr const wchar_t* kCycleListNames[] = {L"playtonelist", L"crosshairlist", L"sniperlist", L"dwarkliftlist",
                                              L"sniperNightVisionlist"};
// Each feature's VCP code and the highest value the brand gives it: the sniper's colour and its
// night vision's window size sit in a second byte above the zoom (up to Cyan 1.2x, 0x304, and
// Large Window 2.0x, 0x302); the other features' values are one byte.
struct CycleValues {
    int code;
    int highest;
};
constexpr CycleValues kCycleValues[] = {{0xDC, 0xFF}, {0xEC, 0xFF}, {0xF5, 0x304}, {0xEF, 0xFF}, {0xF7, 0x302}};

// The feature whose page name follows `prefix` in `member`.
std::optional<int> featureAfter(const std::wstring& member, const std::wstring& prefix)
{
    if (member.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    for (int feature = 0; feature < static_cast<int>(std::size(kFeatureNames)); ++feature) {
        if (member.compare(prefix.size(), std::wstring::npos, kFeatureNames[feature]) == 0)
            return feature;
    }
    return std::nullopt;
}

std::optional<int> cycleListFeature(const std::wstring& member)
{
    for (int feature = 0; feature < static_cast<int>(std::size(kCycleListNames)); ++feature) {
        if (member == kCycleListNames[feature])
            return feature;
    }
    return std::nullopt;
}

// A whole decimal number that fits an int; nullopt for anything else.
std::optional<int> decimal(const std::wstring& text)
{
    if (text.empty())
        return std::nullopt;
    wchar_t* end = nullptr;
    errno = 0;
    const long value = std::wcstol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != L'\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

bool readsAsOne(const std::wstring& text)
{
    const auto value = decimal(text);
    return value && *value == 1;
}

bool reply(const std::wstring& name, const std::wstring& value, std::wstring& out)
{
    JsonHelper json(name);
    json.AddValue(L"value", value);
    return json.toString(out);
}

bool postToMainDialog(WORD id, LPARAM lParam)
{
    const HWND dialog = g_mainDialogWindow.load();
    return dialog && PostMessageW(dialog, WM_COMMAND, id, lParam);
}

} // namespace

std::optional<bool> HotkeyMembers::getData(const std::wstring& member, std::wstring& out)
{
    auto* settings = dynamic_cast<IDisplaySettings*>(m_displays);
    auto* features = dynamic_cast<IDisplaySettings3*>(m_displays);
    if (member == L"enabled") {
        const bool on = ReadHotkeySwitch();
        if (settings)
            settings->setHotkeysEnabled(on);
        return reply(L"hotkeys.enabled", on ? L"1" : L"0", out);
    }
    if (member == L"combos")
        return collectHotkeyCombos(out);
    if (const auto feature = featureAfter(member, L"enable_")) {
        bool on = false;
        if (!features || !features->isHotkeyEnabled(*feature, &on))
            return false;
        return reply(L"hotkeys." + member, on ? L"1" : L"0", out);
    }
    if (const auto feature = cycleListFeature(member)) {
        std::wstring list;
        if (!features || !features->getCycleList(*feature, list))
            return false;
        return reply(L"hotkeys." + member, list, out);
    }
    return std::nullopt;
}

std::optional<bool> HotkeyMembers::setData(const std::wstring& member, const std::wstring& value)
{
    auto* settings = dynamic_cast<IDisplaySettings*>(m_displays);
    auto* features = dynamic_cast<IDisplaySettings3*>(m_displays);
    if (member == L"enabled") {
        // A switch the settings do not keep stays as it was: the next start would read it so.
        const bool on = readsAsOne(value);
        if (!answered(WriteHotkeySwitch(on)))
            return false;
        if (settings)
            settings->setHotkeysEnabled(on);
        return true;
    }
    const auto added = featureAfter(member, L"add_");
    const auto removed = featureAfter(member, L"remove_");
    if (added || removed) {
        if (!features)
            return false;
        // A value already in the list goes whatever the monitor takes now; a new one must be one
        // the hotkey can write.
        if (removed) {
            const auto number = decimal(value);
            return number && answered(features->removeCycleValue(*removed, *number),
                                      std::wstring(L"hotkeys.add_") + kFeatureNames[*removed]);
        }
        const ValueCheck check = checkCycleValue(*added, value);
        if (!check.accepted) {
            m_refusal = check.reason;
            return false;
        }
        return answered(features->addCycleValue(*added, check.value));
    }
    if (const auto feature = featureAfter(member, L"enable_"))
        return features && answered(features->setHotkeyEnabled(*feature, readsAsOne(value)));
    return std::nullopt;
}

bool HotkeyMembers::answered(const SaveAnswer& answer, const std::wstring& setting)
{
    if (answer.isWritten())
        return true;
    m_refusal = NotStoredReason(answer);
    m_refusedSetting = setting;
    return false;
}

std::optional<bool> HotkeyMembers::call(const std::wstring& member, const std::wstring& arguments)
{
    if (member == L"input_on")
        return postToMainDialog(3264, 0);
    if (member == L"input_off")
        return postToMainDialog(3265, 0);
    if (member == L"input_focus") {
        const auto id = HotkeyNameTable::find(arguments);
        return id && postToMainDialog(3266, *id);
    }
    if (member == L"input_save") {
        HotkeySaveTickets& tickets = HotkeySaveTickets::instance();
        const LPARAM ticket = tickets.put(arguments);
        if (postToMainDialog(3267, ticket))
            return true;
        tickets.take(ticket);
        return false;
    }
    if (member == L"input_key_focus")
        return postToMainDialog(3268, decimal(arguments).value_or(0));
    return std::nullopt;
}

ValueCheck HotkeyMembers::checkCycleValue(int feature, const std::wstring& text)
{
    const CycleValues& values = kCycleValues[feature];
    std::list<int> listed;
    if (m_ddc && m_ddc->getVcpValues(0, values.code, listed) && !listed.empty())
        return checkValueInList(text, listed);
    return checkValueInRange(text, 0, values.highest);
}

bool HotkeyMembers::collectHotkeyCombos(std::wstring& out)
{
    auto* settings = dynamic_cast<IDisplaySettings*>(m_displays);
    auto* texts = dynamic_cast<IDisplaySettings2*>(m_displays);
    JsonHelper hotkeys;
    for (const auto& row : HotkeyNameTable::rows()) {
        HotkeySetting hotkey;
        std::wstring text;
        const bool held = settings && settings->getHotkey(row.second, hotkey);
        if (held && texts && hotkey.modifiers != 0 && hotkey.virtualKey != 0)
            texts->getHotkeyText(text, hotkey.modifiers, hotkey.virtualKey);
        JsonHelper combination;
        combination.AddValue(L"value", text);
        combination.AddValue(L"supported", L"1");
        if (held) {
            combination.AddValue(L"registered", hotkey.registered ? L"1" : L"0");
            combination.AddValue(L"stored", hotkey.stored.isWritten() ? L"1" : L"0");
            if (!hotkey.stored.isWritten())
                combination.AddValue(L"reason", NotStoredReason(hotkey.stored));
        }
        std::wstring object;
        combination.toString(object);
        hotkeys.AddValue2(row.first, object);
    }
    std::wstring list;
    hotkeys.toString(list);
    JsonHelper json(L"hotkey.combos");
    json.AddValue(L"supported", L"1");
    json.AddValue22(L"hotkeys", list);
    return json.toString(out);
}

} // namespace VMK
