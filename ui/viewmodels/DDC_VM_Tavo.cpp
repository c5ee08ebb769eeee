#include "DDC_VM_Tavo.h"

#include "JsonHelper.h"
#include "VcpReadBackJob.h"

#include <AppSyncModeTables.h>
#include <BrandDisplays.h>
#include <ColourModeRule.h>
#include <DisplayInfo.h>
#include <IDdc.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IStorage.h>
#include <ValueCheck.h>
#include <VcpEventArgs.h>

#include "presenter/IBasicPresenter.h"
#include "presenter/MemberName.h"

#include <cwctype>

namespace VMK {
namespace {

constexpr int kVcpOrientation = 0xAA;
constexpr int kVcpGameMode = 0xEC;
constexpr int kVcpShadowBoost = 0xEE;
constexpr int kVcpDynamicCrosshair = 0xF9;
constexpr int kVcpCrosshairColour = 0xF5;
constexpr int kVcpCrosshair = 0xF6;
constexpr int kVcpGameLow = 0x95;
constexpr int kVcpGameHigh = 0x96;
constexpr int kVcpCrosshairX = 0x97;
constexpr int kVcpCrosshairY = 0x98;
constexpr DWORD kReadBackDelayMs = 300;
constexpr const wchar_t* kDynamicCrosshairSetting = L"dynamic_crosshair";

// The monitor's orientation values as the page numbers them.
int pageOrientation(int value)
{
    switch (value) {
    case 0xF1:
        return 1;
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF0:
        return 4;
    default:
        return 0;
    }
}

bool isCodeMember(const std::wstring& member, int& code)
{
    if (member.size() < 3 || std::towlower(member[0]) != L'v' || std::towlower(member[1]) != L'c' ||
        std::towlower(member[2]) != L'p' || (member.size() > 3 && member[3] == L'.'))
        return false;
    code = DDC_VM::number(member.substr(3));
    return true;
}

} // namespace

DDC_VM_Tavo::DDC_VM_Tavo(IBasicPresenter* presenter) : DDC_VM(presenter) {}

DDC_VM_Tavo::~DDC_VM_Tavo()
{
    listener().unsubscribeAll();
}

bool DDC_VM_Tavo::getVcpJson(int display, int code, std::wstring& out)
{
    if (code == kVcpOrientation)
        return vcpJson(display, code, isCommercial(display), &pageOrientation, out);
    return DDC_VM::getVcpJson(display, code, out);
}

bool DDC_VM_Tavo::isCommercial(int display)
{
    DisplayInfo record;
    return displays() && displays()->getDisplayInfo(static_cast<DWORD>(display), record) &&
           DetectCommercialDisplay(record);
}

bool DDC_VM_Tavo::getData(std::wstring member, std::wstring& out)
{
    if (isMember(member, L"colour_mode_names"))
        return colourModeNamesJson(out);
    return DDC_VM::getData(member, out);
}

// Names by the family of the current display, as application sync names the modes it sets. A
// mode may be chosen only where the monitor lists it and its application key opens it to
// colour-mode writes; the other maker's monitors list modes but keep them closed.
bool DDC_VM_Tavo::colourModeNamesJson(std::wstring& out)
{
    const bool commercial = displays() && isCommercial(static_cast<int>(displays()->getCurrentDisplay()));
    const bool writable = colourModesOpen(0);
    std::list<int> values;
    std::list<std::wstring> names;
    for (const auto& [value, name] : ColourModeDisplayNames(commercial)) {
        values.push_back(value);
        names.push_back(name);
    }
    JsonHelper json(L"ddc.colour_mode_names");
    json.addInt(L"writable", writable ? 1 : 0);
    json.addIntList(L"values", values);
    json.addArray(L"names", names);
    return json.toString(out);
}

bool DDC_VM_Tavo::colourModesOpen(int display)
{
    return ColourModesOpen(ddc(), display);
}

// A monitor that keeps its colour modes closed is offered none, and a mode sent anyway (another
// page, an older page, a script, a batch write) does not reach it either. The monitor is sent
// only a code's low byte: a code above 0xFF that ends in 0xDC writes the colour mode too.
ValueCheck DDC_VM_Tavo::checkWritable(int display, int code)
{
    if ((code & 0xFF) == kColourModeCode && !colourModesOpen(display))
        return ValueCheck::refuse(kColourModesClosedReason);
    return DDC_VM::checkWritable(display, code);
}

ValueCheck DDC_VM_Tavo::checkValue(int display, int code, const std::wstring& text, bool gammaServed)
{
    const ValueCheck writable = checkWritable(display, code);
    if (!writable.accepted)
        return writable;
    return DDC_VM::checkValue(display, code, text, gammaServed);
}

bool DDC_VM_Tavo::setData(std::wstring member, const std::wstring& value)
{
    int code = 0;
    // The brand's dependent writes are its monitors' own; the gamma emulation takes plain ones.
    if (isCodeMember(member, code) && !servedByGamma(0))
        return writeBrandVcp(code, value);
    return DDC_VM::setData(member, value);
}

bool DDC_VM_Tavo::write(int code, int value)
{
    return ddc() && ddc()->setVcp(0, code, value, nullptr);
}

void DDC_VM_Tavo::readBackLater(std::list<int> codes)
{
    if (ddc())
        ddc()->post(0, std::make_shared<VcpReadBackJob>(ddc(), 0, kReadBackDelayMs, std::move(codes)), nullptr);
}

void DDC_VM_Tavo::sendCrosshair(const std::wstring& value)
{
    JsonHelper json(L"ddc.vcp249");
    json.AddValue(L"supported", L"1");
    json.AddValue(L"value", value);
    std::wstring reply;
    if (json.toString(reply))
        sendUpdate(reply);
}

// The crosshair (0xF6) and the shadow boost (0xEE) exclude each other and the crosshair's
// colour and position: switching one on from off clears the others first, switching the
// shadow boost off clears them after it.
bool DDC_VM_Tavo::writeBrandVcp(int code, const std::wstring& valueText)
{
    if (!ddc())
        return false;
    const ValueCheck check = checkValue(0, code, valueText, false);
    if (!check.accepted) {
        tellRefused(L"ddc.vcp" + std::to_wstring(code), valueText, check.reason);
        return false;
    }
    const int value = check.value;
    int type = 0;
    int maximum = 0;
    int current = 0;
    if (!ddc()->queryVcp(0, code, type, maximum, current))
        current = 0;
    // The dynamic crosshair's switch is a setting as well, which the crosshair hotkey reads: one
    // the settings do not keep is not made on the monitor either, and the page is told why.
    if (code == kVcpDynamicCrosshair && storage()) {
        const bool stored = storage()->setString(IStorage::kUserScope, kDynamicCrosshairSetting, std::to_wstring(value));
        const SaveAnswer answer = SaveAnswer::of(stored, GetLastError());
        if (!stored) {
            tellNotStored(L"ddc.vcp" + std::to_wstring(code), valueText, answer);
            return false;
        }
    }
    const bool deferred = current == 0 && value != 0 && (code == kVcpShadowBoost || code == kVcpCrosshair);
    bool written = deferred || writeChecked(0, code, check);
    switch (code) {
    case kVcpCrosshair:
        if (deferred) {
            write(kVcpShadowBoost, 0);
            write(kVcpCrosshairColour, 0);
            write(kVcpCrosshairX, 100);
            write(kVcpCrosshairY, 0);
            written = writeChecked(0, code, check);
        } else {
            readBackLater({kVcpCrosshairX, kVcpCrosshairY});
        }
        break;
    case kVcpGameMode:
        readBackLater({kVcpGameLow, kVcpGameHigh});
        if (value == 0)
            sendCrosshair(L"0");
        break;
    case kVcpShadowBoost:
        if (deferred || value == 0) {
            write(kVcpCrosshair, 0);
            write(kVcpCrosshairColour, 0);
            write(kVcpCrosshairX, 0);
            write(kVcpCrosshairY, 0);
        }
        if (deferred)
            written = writeChecked(0, code, check);
        break;
    default:
        break;
    }
    notifyDdcChanged();
    return written;
}

void DDC_VM_Tavo::onDataEvent(int publisher, DataEventArgs* args)
{
    if (publisher != kDdcPluginId || !args) {
        DDC_VM::onDataEvent(publisher, args);
        return;
    }
    if (args->key == L"crosshair_off_hotkey") {
        sendCrosshair(L"0");
        return;
    }
    if (args->key == L"crosshair_on_hotkey") {
        std::wstring setting = L"0";
        if (!storage() || !storage()->getString(IStorage::kUserScope, kDynamicCrosshairSetting, setting))
            setting = L"0";
        // The hotkey's event is being delivered under the bus's dispatch lock, which a read on
        // the DDC thread may be waiting for to publish its value: waiting here for the write
        // would hold both threads for ever, so the write is only queued.
        if (setting == L"1")
            write(kVcpDynamicCrosshair, 1);
        sendCrosshair(setting);
        return;
    }
    auto* event = dynamic_cast<VcpEventArgs*>(args);
    if (event && event->code == kVcpCrosshairColour && args->key != VcpEventArgs::kSyncKey) {
        JsonHelper json(L"ddc." + args->key);
        // The monitor's fixed list of colours, in the order the page shows them; 0 is the first.
        const std::list<int> colours{256, 513, 257, 514, 258, 515, 259};
        addEventKeys(json, *event, false, event->current == 0 ? 256 : event->current, &colours);
        std::wstring reply;
        if (json.toString(reply))
            sendUpdate(reply);
        return;
    }
    DDC_VM::onDataEvent(publisher, args);
}

} // namespace VMK
