/*
 * Adds the brand's features to the generic display view model. getData, setData and call each try
 * the feature hotkeys first, then the brand's own members, and finally fall back to Display_VM.
 * Monitor writes go through the DDC/CI plug-in, which is looked up from the product at each use,
 * so without it those members answer empty or do nothing. Events from the displays plug-in get the
 * brand's handling first (the app-sync mode table, the main dialog's command, the HDR refresh, the
 * context menu update). The generic handler then sends the page notices, except for ConfigChanged,
 * which is answered here alone with the brand's names.
 */
#include "DisplayVM_Tavo.h"

#include "JsonHelper.h"

#include <AppKeyMonitor.h>
#include <BrandDisplays.h>
#include <ColourModeRule.h>
#include <DataEventArgs.h>
#include <DisplayUtil_Tavo.h>
#include <IAppSync_Tavo.h>
#include <IContextMenu.h>
#include <IDdc.h>
#include <IDisplay.h>
#include <IHdr.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <ProgramWindows.h>

#include "presenter/IBasicPresenter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cwchar>

namespace VMK {
namespace {

// The colour modes whose settings the monitor can reset.
constexpr std::array<int, 10> kResettableColourModes{3, 13, 11, 14, 17, 18, 19, 247, 20, 32};
// Resetting colour mode m: VCP 0xDC with the mode, 0x80 above it, in the code's high byte.
constexpr int kColourModeResetFlag = 0x80;
constexpr int kResetValueHighByte = 0xFF00;
// Picture by picture: the layout, then the input.
constexpr int kPictureByPictureCode = 0xA5;
constexpr int kInputSourceCode = 0x60;
// The main dialog's command that tells the page the displays changed.
constexpr WPARAM kDisplaysChangedCommand = 3254;
// Families of colour-mode tables of the application sync.
constexpr int kGamingModes = 1;
constexpr int kCommercialModes = 2;

// How one on-screen item moves: its two codes, the step and the limits when the monitor gives
// no maximum.
struct OsdAxes {
    int horizontalCode;
    int verticalCode;
    int step;
    int horizontalLimit;
    int verticalLimit;
};

// The menu moves 10 per press within 1920 by 1080, and the counters move 2 within 100 by 100,
// unless the monitor reports its own maximum.
constexpr OsdAxes kMenuAxes{0x95, 0x96, 10, 1920, 1080};
constexpr OsdAxes kCounterAxes{0x97, 0x98, 2, 100, 100};

// The value the monitor has now (0 when unknown); `limit` becomes the maximum it gave.
int readPosition(IDdc* ddc, int code, int& limit)
{
    int type = 0;
    int maximum = 0;
    int current = 0;
    // A failed query leaves `limit` unchanged and reports 0, so the move then starts from the
    // origin.
    if (!ddc->queryVcp(0, code, type, maximum, current))
        return 0;
    // A maximum of 0 or below counts as none, so the fallback limit stays.
    if (maximum > 0)
        limit = maximum;
    return current;
}

} // namespace

DisplayVM_Tavo::DisplayVM_Tavo(IBasicPresenter* presenter) : Display_VM(presenter) {}

DisplayVM_Tavo::~DisplayVM_Tavo()
{
    listener().unsubscribeAll();
}

IDdc* DisplayVM_Tavo::ddc() const
{
    // Without a product there is no plug-in; dynamic_cast gives null when the plug-in under
    // kDdcPluginId is not an IDdc.
    return product() ? dynamic_cast<IDdc*>(product()->getPlugin(kDdcPluginId)) : nullptr;
}

std::list<int> DisplayVM_Tavo::parseIntList(const std::wstring& text)
{
    std::list<int> numbers;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(L',', start);
        // For the last piece `comma` is npos, so substr takes the rest; "3,,5" gives the pieces
        // "3", "" and "5".
        const std::wstring piece = text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        // Clamped, so that a long run of digits means the same on every build.
        const long long number = std::wcstoll(piece.c_str(), nullptr, 10);
        // A piece without leading digits, such as "" or "x", reads as 0, and "99999999999" becomes
        // INT_MAX.
        numbers.push_back(static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX)));
        if (comma == std::wstring::npos)
            return numbers;
        // An empty text still yields one 0, and a trailing comma, as in "3,", adds a final 0.
        start = comma + 1;
    }
}

bool DisplayVM_Tavo::readsDdc(const std::wstring& member)
{
    static const std::array<const wchar_t*, 7> kDdcMembers{L"supported", L"reset_colormode", L"pbpx4", L"left",
                                                           L"right",     L"up",              L"down"};
    return std::any_of(kDdcMembers.begin(), kDdcMembers.end(), [&member](const wchar_t* name) { return member == name; });
}

bool DisplayVM_Tavo::getData(std::wstring member, std::wstring& out)
{
    bool answer = false;
    // Hotkey members are tried before the displays check; when one matches, `answer` holds the
    // request's result.
    if (getHotkeyData(member, out, answer))
        return answer;
    if (!displays())
        return false;
    if (member == L"dispnames") {
        // The brand's DisplayUtil_Tavo supplies the list, in place of the generic names Display_VM
        // would give.
        DisplayUtil_Tavo names(displays());
        return displayNamesReply(names, out);
    }
    if (member == L"supported")
        return supportedReply(out);
    if (member == L"hdr")
        return hdrReply(out);
    return Display_VM::getData(member, out);
}

bool DisplayVM_Tavo::supportedReply(std::wstring& out)
{
    DisplayUtil_Tavo names(displays());
    std::list<std::wstring> all;
    names.getDisplayNames(all);
    IDdc* monitors = ddc();
    // Value 1 needs three things: at least one named display, the DDC/CI plug-in, and a current
    // monitor that IsAppKeyMonitor accepts. Any one missing gives 0.
    const bool supported = !all.empty() && monitors && IsAppKeyMonitor(monitors, kCurrentDisplay);
    JsonHelper json(L"display.supported");
    json.addInt(L"value", supported ? 1 : 0);
    return json.toString(out);
}

bool DisplayVM_Tavo::hdrReply(std::wstring& out)
{
    // HDR is a further interface of the displays plug-in; where the plug-in lacks it, the value is
    // 0.
    auto* hdr = dynamic_cast<IHdr*>(displays());
    JsonHelper json(L"display.hdr");
    json.addInt(L"value", hdr && hdr->isHdrEnabled(kCurrentDisplay) ? 1 : 0);
    return json.toString(out);
}

bool DisplayVM_Tavo::setData(std::wstring member, const std::wstring& value)
{
    bool answer = false;
    if (setHotkeyData(member, value, answer))
        return answer;
    if (member == L"reset_colormode")
        return resetColourModes(value);
    if (member == L"pbpx4")
        return choosePictureByPictureInputs(value);
    if (member == L"dispnames") {
        if (displays()) {
            DisplayUtil_Tavo names(displays());
            chooseDisplayByName(names, value);
        }
        return false;
    }
    return Display_VM::setData(member, value);
}

bool DisplayVM_Tavo::resetColourModes(const std::wstring& value)
{
    IDdc* monitors = ddc();
    // Without the DDC/CI plug-in the request answers true, though nothing is written.
    if (!monitors)
        return true;
    if (!ColourModesOpen(monitors, kCurrentDisplay)) {
        tellRefused(L"display.reset_colormode", value, kColourModesClosedReason);
        return false;
    }
    // Ids outside kResettableColourModes are skipped without notice; a repeated id is written
    // again.
    for (int mode : parseIntList(value)) {
        if (std::find(kResettableColourModes.begin(), kResettableColourModes.end(), mode) == kResettableColourModes.end())
            continue;
        // Example: mode 13 writes code ((13 + 0x80) << 8) | kColourModeCode, that is 0x8D00 |
        // kColourModeCode, with value 0xFF0D.
        monitors->setVcp(0, ((mode + kColourModeResetFlag) << 8) | kColourModeCode, kResetValueHighByte | mode, nullptr);
    }
    return true;
}

bool DisplayVM_Tavo::choosePictureByPictureInputs(const std::wstring& value)
{
    const std::list<int> numbers = parseIntList(value);
    IDdc* monitors = ddc();
    // The first number is the layout and the second the input; any further numbers are ignored.
    if (numbers.size() < 2 || !monitors)
        return false;
    // Both queued, in this order, on the DDC/CI thread: an input switch keeps a monitor busy for
    // seconds, which the dialog must not wait for.
    monitors->setVcp(0, kPictureByPictureCode, numbers.front(), nullptr);
    monitors->setVcp(0, kInputSourceCode, *std::next(numbers.begin()), nullptr);
    return true;
}

bool DisplayVM_Tavo::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    bool answer = false;
    if (callHotkey(member, arguments, out, answer))
        return answer;
    // The four moves answer true even when moveOsd returns empty.
    if (member == L"left" || member == L"right" || member == L"up" || member == L"down") {
        out = moveOsd(member, arguments);
        return true;
    }
    return Display_VM::call(member, arguments, out);
}

std::wstring DisplayVM_Tavo::moveOsd(const std::wstring& direction, const std::wstring& target)
{
    IDdc* monitors = ddc();
    // Left and up step by -1, right and down by +1; any other direction leaves both at 0 and
    // answers empty.
    const int dx = direction == L"left" ? -1 : direction == L"right" ? 1 : 0;
    const int dy = direction == L"up" ? -1 : direction == L"down" ? 1 : 0;
    if (!monitors || (dx == 0 && dy == 0))
        return std::wstring();
    // The axes are copied so that readPosition can replace the limits without touching the
    // constants; any target other than "timer" or "fps_counter" moves the menu.
    OsdAxes axes = target == L"timer" || target == L"fps_counter" ? kCounterAxes : kMenuAxes;
    const int x = readPosition(monitors, axes.horizontalCode, axes.horizontalLimit);
    const int y = readPosition(monitors, axes.verticalCode, axes.verticalLimit);
    // Example: the menu at x 1915 with limit 1920, pressed right, gives min(1925, 1920) = 1920 and
    // moves 5. Pressed again, newX equals x and nothing is written.
    const int newX = std::clamp(x + dx * axes.step, 0, axes.horizontalLimit);
    const int newY = std::clamp(y + dy * axes.step, 0, axes.verticalLimit);
    // What the page shows: where the item is now, and whether this press moved it.
    JsonHelper json(L"display." + direction);
    json.AddValue(L"target", target);
    bool moved = false;
    // Only the axis of the direction is written; `moved` stays false at the edge or when setVcp
    // fails.
    if (dx != 0 && newX != x)
        moved = monitors->setVcp(0, axes.horizontalCode, newX, nullptr);
    else if (dy != 0 && newY != y)
        moved = monitors->setVcp(0, axes.verticalCode, newY, nullptr);
    json.addInt(L"moved", moved ? 1 : 0);
    // Each coordinate shows the new position only on the axis that actually moved.
    json.addInt(L"x", moved && dx != 0 ? newX : x);
    json.addInt(L"y", moved && dy != 0 ? newY : y);
    std::wstring reply;
    json.toString(reply);
    return reply;
}

void DisplayVM_Tavo::onCurrentDisplayChanged()
{
    if (product()) {
        // The app sync gets the commercial table when the new current display's record reads as
        // commercial. Otherwise it gets the gaming table, which includes the case where the record
        // cannot be read.
        if (auto* appSync = dynamic_cast<IAppSync_Tavo*>(product()->getPlugin(kAppSyncPluginId))) {
            DisplayInfo record;
            const bool commercial = displays() && displays()->getDisplayInfo(displays()->getCurrentDisplay(), record) &&
                                    DetectCommercialDisplay(record);
            appSync->selectModeTable(commercial ? kCommercialModes : kGamingModes);
        }
    }
    // The handle is loaded atomically because events can come from other threads; posting rather
    // than sending keeps this thread from waiting on the dialog.
    const HWND dialog = g_mainDialogWindow.load();
    if (dialog && IsWindow(dialog))
        PostMessageW(dialog, WM_COMMAND, kDisplaysChangedCommand, 0);
}

void DisplayVM_Tavo::onDataEvent(int publisher, DataEventArgs* args)
{
    if (publisher != kDisplaysPluginId || !args)
        return;
    if (args->key == L"control_disp_changed") {
        onCurrentDisplayChanged();
    } else if (args->key == L"ConfigChanged") {
        // Returns before the generic handler, which would send the notice again with the generic
        // names.
        DisplayUtil_Tavo names(displays());
        sendConfigChanged(names);
        return;
    } else if (args->key == L"hdr_status_changed") {
        std::wstring reply;
        // The new HDR state is pushed to the page unasked, and the context menu is refreshed to
        // match.
        if (hdrReply(reply) && presenter())
            presenter()->update(reply);
        if (product()) {
            if (auto* menu = dynamic_cast<IContextMenu*>(product()->getPlugin(kContextMenuPluginId)))
                menu->update();
        }
    }
    // control_disp_changed, after the brand's handling, and every other key go on to the generic
    // page notices.
    Display_VM::onDataEvent(publisher, args);
}

} // namespace VMK
