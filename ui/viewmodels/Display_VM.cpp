/*
 * Implements the generic "display" view model over the displays plug-in. getData answers identity
 * facts, names, rotation and mode facts as JSON objects named "display.<member>". setData and call
 * change the current display, screen, layout or mode, and onDataEvent turns the plug-in's events
 * into "evt.*" notices for the page. Mode lists and changes go through IDisplaySettings and layout
 * changes through IDisplayTopology, both cast from the one plug-in pointer at each use, so a
 * plug-in lacking one skips those members. Until init binds the plug-in, getData, setData and call
 * all answer false.
 */
#include "Display_VM.h"

#include "DisplaySettingReply.h"
#include "JsonHelper.h"
#include "StoreRefusal.h"

#include <DataEventArgs.h>
#include <DisplayUtil.h>
#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <IDisplayTopology.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <ScreenUtil.h>

#include "presenter/IBasicPresenter.h"

#include <cwchar>
#include <cwctype>
#include <list>

namespace VMK {
namespace {

// Hotkey ids of the display-mode hotkeys.
constexpr int kResolutionHotkey = 1;
constexpr int kRefreshRateHotkey = 2;
// The longest name a hotkey keeps, in characters.
constexpr size_t kMaxHotkeyName = 99;
// The refresh rate answered for a current size that no listed mode has.
constexpr int kFallbackRefreshRate = 60;

// The leading decimal number of the text (after blanks, as swscanf reads "%u"); false when the
// text does not begin with one.
bool readNumber(const std::wstring& text, unsigned& number)
{
    // Example: " 1920x1080" reads 1920, and "x" answers false.
    return std::swscanf(text.c_str(), L"%u", &number) == 1;
}

// The two numbers of "a<separator>b"; without the separator both are read from the whole text.
// A number that is missing reads as 0.
void readPair(const std::wstring& text, wchar_t separator, unsigned& first, unsigned& second)
{
    first = second = 0;
    // Example: "1920x1080" with 'x' gives 1920 and 1080, while "1080" without the separator gives
    // 1080 twice.
    const size_t cut = text.find(separator);
    readNumber(text.substr(0, cut), first);
    readNumber(cut == std::wstring::npos ? text : text.substr(cut + 1), second);
}

std::wstring sizeText(DWORD width, DWORD height)
{
    return std::to_wstring(width) + L"x" + std::to_wstring(height);
}

bool isPortrait(DWORD orientation)
{
    return orientation == DMDO_90 || orientation == DMDO_270;
}

bool isIdentityFact(const std::wstring& name)
{
    return name == L"desc" || name == L"pnp" || name == L"manu" || name == L"is_digital";
}

// The fact of `record` that `isIdentityFact` names, as text ("is_digital": "1" or "0").
std::wstring identityFact(const std::wstring& name, const DisplayInfo& record)
{
    if (name == L"desc")
        return record.monitorName;
    if (name == L"pnp")
        return record.modelId;
    if (name == L"manu")
        return record.manufacturer;
    // Any videoInput other than -1 counts as digital.
    return record.videoInput != -1 ? L"1" : L"0";
}

// "set_hotkey": "id,modifiers,key,name", the name one word of at most 99 characters.
bool readHotkey(const std::wstring& arguments, unsigned& id, unsigned& modifiers, unsigned& key, std::wstring& name)
{
    int consumed = 0;
    // %n records where the three numbers end, so the name is read from just after them.
    if (std::swscanf(arguments.c_str(), L"%u,%u,%u%n", &id, &modifiers, &key, &consumed) != 3)
        return false;
    size_t start = static_cast<size_t>(consumed);
    // One comma and then blanks are skipped, and the name ends at the next blank, so "1,2,65,My
    // Key" keeps only "My".
    if (start < arguments.size() && arguments[start] == L',')
        ++start;
    while (start < arguments.size() && std::iswspace(arguments[start]))
        ++start;
    size_t end = start;
    while (end < arguments.size() && !std::iswspace(arguments[end]))
        ++end;
    name = arguments.substr(start, end - start);
    // A name longer than kMaxHotkeyName fails the whole request; an empty name passes.
    return name.size() <= kMaxHotkeyName;
}

} // namespace

Display_VM::Display_VM(IBasicPresenter* presenter) : ViewModelBase(presenter, L"display") {}

Display_VM::~Display_VM()
{
    listener().unsubscribeAll();
}

void Display_VM::init(IProduct* product)
{
    // A null product leaves the view model unbound, so every request keeps answering false.
    if (!product)
        return;
    m_product = product;
    m_displays = dynamic_cast<IDisplay*>(product->getPlugin(kDisplaysPluginId));
    // From here on, events from kDisplaysPluginId reach onDataEvent until the destructor
    // unsubscribes.
    listener().subscribe(product, kDisplaysPluginId, static_cast<IDataEvent*>(this));
}

IDisplayTopology* Display_VM::topology() const
{
    return dynamic_cast<IDisplayTopology*>(m_displays);
}

IDisplaySettings* Display_VM::settings() const
{
    return dynamic_cast<IDisplaySettings*>(m_displays);
}

DisplayInfo Display_VM::currentRecord()
{
    DisplayInfo record;
    // Any failure gives a value-initialised record rather than a partly filled one.
    if (!m_displays || !m_displays->getDisplayInfo(m_displays->getCurrentDisplay(), record))
        return DisplayInfo{};
    return record;
}

DEVMODEW Display_VM::currentMode(const DisplayInfo& record)
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // An empty adapter name skips the system call; on failure the mode is zeroed and dmSize set
    // again, so its fields read 0.
    if (record.adapterName.empty() || !EnumDisplaySettingsW(record.adapterName.c_str(), ENUM_CURRENT_SETTINGS, &mode)) {
        mode = DEVMODEW{};
        mode.dmSize = sizeof(mode);
    }
    return mode;
}

bool Display_VM::getData(std::wstring member, std::wstring& out)
{
    if (!m_displays)
        return false;
    // Identity members are tried first, then mode members; a member neither knows answers false.
    return getIdentityData(member, out) || getModeData(member, out);
}

bool Display_VM::getIdentityData(const std::wstring& member, std::wstring& out)
{
    if (isIdentityFact(member)) {
        const std::wstring fact = identityFact(member, currentRecord());
        JsonHelper json(L"display." + member);
        // is_digital goes out as a number, the other facts as text.
        if (member == L"is_digital")
            json.addInt(L"value", fact == L"1" ? 1 : 0);
        else
            json.AddValue(L"value", fact);
        return json.toString(out);
    }
    if (member == L"dispnames") {
        DisplayUtil names(m_displays);
        return displayNamesReply(names, out);
    }
    if (member == L"screen_names") {
        ScreenUtil screens(m_displays);
        std::wstring current;
        // The current screen's name becomes "value", and the formatted names of all screens become
        // "values".
        screens.displayName(m_displays->getCurrentScreen(), current);
        std::list<DisplayInfo> records;
        m_displays->getScreenInfos(records);
        std::list<std::wstring> names;
        for (const DisplayInfo& record : records) {
            std::wstring name;
            screens.formatDisplayName(record, name);
            names.push_back(name);
        }
        JsonHelper json(L"display.screen_names");
        json.AddValue(L"value", current);
        json.addArray(L"values", names);
        return json.toString(out);
    }
    if (member == L"rotation") {
        int rotation = 0;
        // The rotation stays 0 when there is no topology interface or the read does not set it.
        if (IDisplayTopology* layout = topology())
            layout->getRotation(kCurrentDisplay, rotation);
        JsonHelper json(L"display.rotation");
        json.AddValue(L"values", std::to_wstring(rotation));
        return json.toString(out);
    }
    return false;
}

bool Display_VM::getModeData(const std::wstring& member, std::wstring& out)
{
    if (member == L"is_pref_res" || member == L"pref_res" || member == L"current_res") {
        const DisplayInfo record = currentRecord();
        const DEVMODEW mode = currentMode(record);
        JsonHelper json(L"display." + member);
        if (member == L"is_pref_res") {
            const DWORD nativeWidth = static_cast<DWORD>(record.nativeWidth);
            const DWORD nativeHeight = static_cast<DWORD>(record.nativeHeight);
            // A turned desktop shows the native mode with its sides swapped.
            const bool native = isPortrait(mode.dmDisplayOrientation)
                                    ? mode.dmPelsWidth == nativeHeight && mode.dmPelsHeight == nativeWidth
                                    : mode.dmPelsWidth == nativeWidth && mode.dmPelsHeight == nativeHeight;
            json.addInt(L"value", native ? 1 : 0);
        } else if (member == L"pref_res") {
            json.addInt(L"width", record.nativeWidth);
            json.addInt(L"height", record.nativeHeight);
        } else {
            json.addInt(L"width", static_cast<int>(mode.dmPelsWidth));
            json.addInt(L"height", static_cast<int>(mode.dmPelsHeight));
        }
        return json.toString(out);
    }
    IDisplaySettings* modes = settings();
    if (!modes)
        return false;
    if (member == L"hotkey_res" || member == L"hotkey_freq") {
        HotkeySetting hotkey;
        // hotkey_res reads hotkey id 1 and hotkey_freq reads id 2.
        modes->getHotkey(member == L"hotkey_res" ? kResolutionHotkey : kRefreshRateHotkey, hotkey);
        JsonHelper json(L"display." + member);
        json.addInt(L"mod", hotkey.modifiers);
        json.addInt(L"vk", hotkey.virtualKey);
        json.addInt(L"is_valid", hotkey.registered ? 1 : 0);
        json.AddValue(L"hk_name", hotkey.name);
        // Whether the combination's settings were written: one that was not is gone at the next
        // start, and the page says so beside the registration.
        json.addInt(L"stored", hotkey.stored.isWritten() ? 1 : 0);
        if (!hotkey.stored.isWritten())
            json.AddValue(L"reason", NotStoredReason(hotkey.stored));
        return json.toString(out);
    }
    if (member == L"setting") {
        out = DisplaySettingReply(*modes, kCurrentDisplay);
        return true;
    }
    if (member == L"resolution" || member == L"frequency") {
        const DEVMODEW current = currentMode(currentRecord());
        std::list<DisplaySetting> offered;
        modes->getModes(kCurrentDisplay, offered);
        JsonHelper json(L"display." + member);
        if (member == L"resolution") {
            std::list<std::wstring> sizes;
            for (const DisplaySetting& mode : offered)
                sizes.push_back(sizeText(mode.width, mode.height));
            json.AddValue(L"value", sizeText(current.dmPelsWidth, current.dmPelsHeight));
            json.addArray(L"values", sizes);
        } else {
            std::list<int> rates;
            for (const DisplaySetting& mode : offered) {
                // The rates come from the first listed mode that matches the current size; a size
                // no mode lists falls back to a single rate.
                if (mode.width == current.dmPelsWidth && mode.height == current.dmPelsHeight) {
                    mode.getRefreshRates(rates);
                    break;
                }
            }
            if (rates.empty())
                rates.push_back(kFallbackRefreshRate);
            json.addInt(L"value", static_cast<int>(current.dmDisplayFrequency));
            json.addIntList(L"values", rates);
        }
        return json.toString(out);
    }
    return false;
}

bool Display_VM::displayNamesReply(DisplayUtil& names, std::wstring& out)
{
    std::list<std::wstring> all;
    names.getDisplayNames(all);
    JsonHelper json(L"display.dispnames");
    // The current display's name becomes "value"; the brand's view model reuses this with its own
    // DisplayUtil.
    json.AddValue(L"value", names.getDisplayName(m_displays->getCurrentDisplay()));
    json.addArray(L"values", all);
    return json.toString(out);
}

void Display_VM::chooseDisplayByName(DisplayUtil& names, const std::wstring& name)
{
    // Whatever idByName returns goes straight to setCurrentDisplay, including its answer for a
    // name it does not know.
    m_displays->setCurrentDisplay(names.idByName(name));
}

void Display_VM::chooseScreenByName(const std::wstring& name)
{
    ScreenUtil screens(m_displays);
    std::list<DisplayInfo> records;
    m_displays->getScreenInfos(records);
    DWORD chosen = 0;
    // Only an active screen whose formatted name matches is chosen; when none matches, id 0 is
    // set.
    for (const DisplayInfo& record : records) {
        std::wstring formatted;
        screens.formatDisplayName(record, formatted);
        if (record.isActive && formatted == name) {
            chosen = static_cast<DWORD>(record.displayId);
            break;
        }
    }
    m_displays->setCurrentScreen(chosen);
}

void Display_VM::rotate(const std::wstring& value)
{
    unsigned display = 0;
    unsigned orientation = 0;
    // Example: "2,3" gives display 2 and orientation 3, while "2" alone reads 2 for both.
    readPair(value, L',', display, orientation);
    // Any other value would turn the display upright.
    if (orientation < 1 || orientation > 4)
        return;
    if (IDisplayTopology* layout = topology())
        layout->setRotation(display, static_cast<int>(orientation));
}

void Display_VM::makePrimary(const std::wstring& value)
{
    // 0 would name the current display.
    unsigned display = 0;
    // Text without a leading number does nothing, rather than choosing display 0.
    if (!readNumber(value, display))
        return;
    if (IDisplayTopology* layout = topology())
        layout->setPrimary(display);
}

bool Display_VM::setData(std::wstring member, const std::wstring& value)
{
    if (!m_displays)
        return false;
    if (member == L"is_pref_res") {
        unsigned one = 0;
        // Only the value 1 sets the native resolution; any other value does nothing.
        if (readNumber(value, one) && one == 1)
            m_displays->setNativeResolution(kCurrentDisplay);
    } else if (member == L"dispnames") {
        DisplayUtil names(m_displays);
        chooseDisplayByName(names, value);
    } else if (member == L"screen_names") {
        chooseScreenByName(value);
    } else if (member == L"rotation") {
        rotate(value);
    } else if (member == L"primary") {
        makePrimary(value);
    } else if (member == L"clone" || member == L"extend") {
        if (IDisplayTopology* layout = topology())
            member == L"clone" ? layout->clone() : layout->extend();
    } else if (member == L"resolution" || member == L"frequency") {
        IDisplaySettings* modes = settings();
        if (!modes)
            return false;
        unsigned width = 0;
        unsigned height = 0;
        unsigned rate = 0;
        // Missing parts go on as 0: "1920x1080" gives 1920 and 1080 with rate 0, and "144" for
        // frequency gives width and height 0.
        if (member == L"resolution")
            readPair(value, L'x', width, height);
        else
            readNumber(value, rate);
        modes->changeMode(kCurrentDisplay, static_cast<int>(width), static_cast<int>(height), static_cast<int>(rate));
        return true;
    }
    // Only a mode change answers true; the other members answer false even when they acted.
    return false;
}

bool Display_VM::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    if (!m_displays)
        return false;
    return runCommand(member, arguments, out);
}

bool Display_VM::runCommand(const std::wstring& command, const std::wstring& arguments, std::wstring& out)
{
    if (command == L"identify") {
        m_displays->identify();
        return true;
    }
    if (command == L"set_pref_res") {
        // Each known command answers true and puts its outcome, "1" or "0", in `out`.
        out = m_displays->setNativeResolution(kCurrentDisplay) ? L"1" : L"0";
        return true;
    }
    if (command == L"getinfo") {
        // getinfo answers an identity fact or "1" for "supported", and leaves `out` as it was for
        // any other argument.
        if (isIdentityFact(arguments)) {
            out = identityFact(arguments, currentRecord());
        } else if (arguments == L"supported") {
            out = L"1";
        }
        return true;
    }
    IDisplaySettings* modes = settings();
    if (command == L"change_setting") {
        unsigned width = 0;
        unsigned height = 0;
        unsigned rate = 0;
        // Numbers that cannot be read stay 0, so "1920,1080" passes rate 0.
        std::swscanf(arguments.c_str(), L"%u,%u,%u", &width, &height, &rate);
        const bool changed = modes && modes->changeMode(kCurrentDisplay, static_cast<int>(width),
                                                        static_cast<int>(height), static_cast<int>(rate));
        out = changed ? L"1" : L"0";
        return true;
    }
    if (command == L"set_hotkey") {
        unsigned id = 0;
        unsigned modifiers = 0;
        unsigned key = 0;
        std::wstring name;
        // Malformed text, an overlong name or a missing settings interface answers "0" without
        // registering anything.
        const bool registered = readHotkey(arguments, id, modifiers, key, name) && modes &&
                                modes->registerHotkey(static_cast<int>(id), static_cast<int>(modifiers),
                                                      static_cast<int>(key), name.c_str());
        out = registered ? L"1" : L"0";
        return true;
    }
    return false;
}

void Display_VM::sendNotice(const wchar_t* name)
{
    JsonHelper json(name);
    json.addInt(L"value", 1);
    sendToPage(json);
}

void Display_VM::sendConfigChanged(DisplayUtil& names)
{
    // The notice goes first and the refreshed names list follows, so the page learns of the change
    // before it gets the new names.
    sendNotice(L"evt.disp_config_changed");
    std::wstring reply;
    if (m_displays && displayNamesReply(names, reply) && presenter())
        presenter()->update(reply);
}

void Display_VM::onDataEvent(int publisher, DataEventArgs* args)
{
    // Only the displays plug-in's events that carry arguments are handled; unknown keys send
    // nothing.
    if (publisher != kDisplaysPluginId || !args)
        return;
    if (args->key == L"control_disp_changed") {
        sendNotice(L"evt.control_disp_changed");
    } else if (args->key == L"control_screen_changed") {
        sendNotice(L"evt.control_screen_changed");
    } else if (args->key == L"ConfigChanged") {
        DisplayUtil names(m_displays);
        sendConfigChanged(names);
    } else if (args->key == L"SettingChanged") {
        sendNotice(L"evt.disp_setting_changed");
    }
}

} // namespace VMK
