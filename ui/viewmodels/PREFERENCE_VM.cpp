/*
 * Connects the pages to the preferences plug-in through two tables. getData answers from the first
 * switch whose text the member contains, as JSON or, for members holding "native", as a bare
 * decimal. setData first checks that the value is a decimal number, then matches members exactly
 * against the writer table. Transparency is handled apart from the tables and is bounded to
 * 120..255 at init. The same plug-in's autostart refusals add a note to the start-up switch.
 */
#include "PREFERENCE_VM.h"

#include "JsonHelper.h"

#include <ColorUtilityServices.h>
#include <DebugPrint.h>
#include <DecimalPreference.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <ValueCheck.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace VMK {
namespace {

constexpr int kLeastTransparency = 120;
constexpr int kOpaque = 255;

// A switch the page reads: the text the member must contain, the name of its JSON answer and
// the getter. Checked in this order, the first contained text answers (a member naming two
// switches reads the earlier one).
struct SwitchReader {
    const wchar_t* contained;
    const wchar_t* jsonName;
    bool (IPreference::*get)();
};

// Matching is by containment, so "native_always_on_top" reads the first row and, because it holds
// "native", answers a bare "1" or "0".
constexpr SwitchReader kSwitchReaders[] = {
    {L"always_on_top", L"preferences.always_on_top", &IPreference::getAlwaysOnTop},
    {L"enable_auto_update", L"preferences.enable_auto_update", &IPreference::getEnableAutoUpdate},
    {L"context_menu", L"preferences.context_menu", &IPreference::getContextMenu},
    {L"run_at_startup", L"preferences.run_at_startup", &IPreference::getRunAtStartup},
    {L"enable_messaging", L"preferences.enable_messaging", &IPreference::getAppSyncMessaging},
    {L"task_tray_menu", L"preferences.task_tray_menu", &IPreference::getTaskTrayMenu},
    // Automatic pivot answers under the pivot page's name, where it is also set.
    {L"auto_pivot", L"pivot.en_auto", &IPreference::getAutoPivot},
    {L"enable_shortcut", L"preferences.enable_shortcut", &IPreference::getEnableShortcut},
};

struct SwitchWriter {
    const wchar_t* member;
    bool (IPreference::*set)(bool);
};

// Automatic pivot has no writer here, so setting "auto_pivot" through this view model answers
// false.
constexpr SwitchWriter kSwitchWriters[] = {
    {L"always_on_top", &IPreference::setAlwaysOnTop},
    {L"enable_auto_update", &IPreference::setEnableAutoUpdate},
    {L"context_menu", &IPreference::setContextMenu},
    {L"run_at_startup", &IPreference::setRunAtStartup},
    {L"enable_messaging", &IPreference::setAppSyncMessaging},
    {L"task_tray_menu", &IPreference::setTaskTrayMenu},
    {L"enable_shortcut", &IPreference::setEnableShortcut},
};

std::wstring jsonValue(const wchar_t* name, int value, const wchar_t* note = nullptr)
{
    JsonHelper json(name);
    // The value goes in as quoted text: transparency 200 gives
    // {"name":"preferences.transparency","value":"200"}.
    json.AddValue(L"value", std::to_wstring(value));
    if (note != nullptr)
        json.AddValue(L"note", note);
    std::wstring text;
    json.toString(text);
    return text;
}

// What the person is told when "Start with Windows" is not as they asked; null when it is.
const wchar_t* autostartNote(IAutostartState* autostart)
{
    // A missing autostart face counts as no refusal, so no note is added.
    switch (autostart ? autostart->autostartRefusal() : IAutostartState::Refusal::None) {
    case IAutostartState::Refusal::MachineValueStays:
        return L"Windows starts TAVO Monovue for every user of this PC. Only an administrator can turn that off.";
    case IAutostartState::Refusal::KeysRefused:
        return L"Windows did not let TAVO Monovue change whether it starts with Windows.";
    case IAutostartState::Refusal::None:
        break;
    }
    return nullptr;
}

} // namespace

PREFERENCE_VM::PREFERENCE_VM(IBasicPresenter* presenter) : ViewModelBase(presenter, L"preferences") {}

void PREFERENCE_VM::init(IProduct* product)
{
    IPlugin* plugin = product ? product->getPlugin(kPreferencePluginId) : nullptr;
    m_preferences = dynamic_cast<IPreference*>(plugin);
    m_autostart = dynamic_cast<IAutostartState*>(plugin);
    if (!m_preferences)
        return;
    // The range is set before the stored value is read. A stored 100 is then put back to 255
    // rather than raised to 120.
    m_preferences->setTransparencyRange(kLeastTransparency, kOpaque);
    const int transparency = m_preferences->getTransparency();
    if (transparency < kLeastTransparency || transparency > kOpaque)
        m_preferences->setTransparency(kOpaque);
}

bool PREFERENCE_VM::getData(std::wstring member, std::wstring& out)
{
    if (!m_preferences)
        return false;
    if (member == L"transparency") {
        out = jsonValue(L"preferences.transparency", m_preferences->getTransparency());
        return true;
    }
    // Transparency is matched exactly, before the switch table. Its native form answers the bare
    // number, for example "200".
    if (member == L"native_transparency") {
        out = std::to_wstring(m_preferences->getTransparency());
        return true;
    }
    for (const SwitchReader& reader : kSwitchReaders) {
        if (member.find(reader.contained) == std::wstring::npos)
            continue;
        const int value = (m_preferences->*reader.get)() ? 1 : 0;
        // Only the start-up switch carries a note, only when autostartNote finds a refusal, and
        // only in the JSON form.
        const wchar_t* note = reader.get == &IPreference::getRunAtStartup ? autostartNote(m_autostart) : nullptr;
        out = member.find(L"native") != std::wstring::npos ? std::to_wstring(value)
                                                            : jsonValue(reader.jsonName, value, note);
        return true;
    }
    return false;
}

bool PREFERENCE_VM::setData(std::wstring member, const std::wstring& value)
{
    DebugPrint(L"%s\n", member.c_str());
    if (!m_preferences)
        return false;
    // Shortcut texts skip the decimal check and pass the value as it stands.
    if (member == L"set_shortcut_name")
        return m_preferences->setShortcutName(value);
    if (member == L"set_shortcut_desc")
        return m_preferences->setShortcutDescription(value);
    const std::optional<int> number = decimalPreference(value);
    const bool known = member == L"transparency" ||
                       std::any_of(std::begin(kSwitchWriters), std::end(kSwitchWriters),
                                   [&member](const SwitchWriter& writer) { return member == writer.member; });
    // The dereferences of number below are reached only for known members, whose number is checked
    // here. An unknown member falls through to false.
    if (known && !number) {
        tellRefused(L"preferences." + member, value, notANumberReason(value));
        return false;
    }
    if (member == L"transparency")
        return m_preferences->setTransparency(*number);
    for (const SwitchWriter& writer : kSwitchWriters) {
        if (member != writer.member)
            continue;
        // Any nonzero number turns the switch on, so "2" and "-1" both mean true.
        const bool done = (m_preferences->*writer.set)(*number != 0);
        // The plug-in's reason is the thread's last error. The switch reads back as it stays;
        // "Start with Windows" has its own note of why.
        const DWORD error = GetLastError();
        // Failures of every switch but start-up are reported with the thread's error as the
        // reason. The return value still tells the page whether the switch changed.
        if (!done && writer.set != &IPreference::setRunAtStartup)
            tellNotStored(L"preferences." + member, value, SaveAnswer::of(false, error));
        return done;
    }
    return false;
}

bool PREFERENCE_VM::call(std::wstring, const std::wstring&, std::wstring&)
{
    return true;
}

} // namespace VMK
