/*
 * Builds the JSON the information page reads for the current display and for the
 * commercial-monitor flag, from the display plug-in, the DDC/CI plug-in, the settings store and
 * the EDID. getData serves "info.has_commercial" itself and passes every other member to
 * DefaultVM. Either plug-in may be absent: without the display plug-in both answers are false, and
 * without DDC/CI the flag comes from storage alone and the display's DDC fields read as
 * unavailable.
 */
#include "VM_Tavo.h"

#include "EdidDetail.h"
#include "JsonHelper.h"

#include "presenter/CurrentProduct.h"

#include <BrandDisplays.h>
#include <IDdc.h>
#include <IDisplay.h>

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <list>

#include "presenter/MemberName.h"

namespace VMK {
namespace {

constexpr int kVcpFirmwareLevel = 0xC9;
constexpr int kVcpVersion = 0xDF;
constexpr int kVcpApplicationEnableKey = 0xC6;
constexpr size_t kEdidBlockSize = 128;
constexpr size_t kDetailTextBuffer = 101;

// Formats one EDID detail, chosen by id, from the 128-byte block; the result is empty when
// formatEdidDetail writes nothing.
std::wstring detail(const BYTE* edid, int id)
{
    std::wstring text;
    formatEdidDetail(edid, id, text);
    return text;
}

} // namespace

VM_Tavo::VM_Tavo(IBasicPresenter* presenter) : DefaultVM(presenter) {}

bool VM_Tavo::readsDdc(const std::wstring& member)
{
    return isMember(member, L"info.display") || isMember(member, L"info.has_commercial");
}

bool VM_Tavo::getData(std::wstring member, std::wstring& out)
{
    if (isMember(member, L"info.has_commercial"))
        return getCommercialJson(out);
    return DefaultVM::getData(member, out);
}

// Every write is refused, so pages can only read through this view model.
bool VM_Tavo::setData(std::wstring, const std::wstring&)
{
    return false;
}

bool VM_Tavo::getCommercialJson(std::wstring& out)
{
    auto* displays = currentPlugin<IDisplay>(kDisplaysPluginId);
    if (!displays)
        return false;
    // The stored flag is the starting answer: "1" only when the user-scope value
    // "CommericalConnected" is nonzero, and "0" without a store.
    std::wstring value = L"0";
    if (IStorage* storage = currentStorage()) {
        if (storage->getDword(IStorage::kUserScope, L"CommericalConnected", 0) != 0)
            value = L"1";
    }
    const DWORD current = displays->getCurrentDisplay();
    if (auto* ddc = currentPlugin<IDdc>(kDdcPluginId)) {
        int type = 0;
        int maximum = 0;
        int level = 0;
        // The stored "1" is withdrawn only when the monitor answers this query with level 131 or
        // 132 and the current display's record is missing or not detected as commercial; a failed
        // query or any other level leaves the stored answer.
        if (ddc->queryVcp(static_cast<int>(current), kVcpApplicationEnableKey, type, maximum, level) &&
            (level == 131 || level == 132)) {
            DisplayInfo record;
            // Seeing a commercial model is remembered in "CommericalConnected".
            const bool commercial = displays->getDisplayInfo(current, record) && DetectCommercialDisplay(record);
            if (!commercial)
                value = L"0";
        }
    }
    JsonHelper json(L"info.has_commercial");
    json.AddValue(L"value", value);
    return json.toString(out);
}

bool VM_Tavo::getDisplayJson(std::wstring& out)
{
    out.clear();
    auto* displays = currentPlugin<IDisplay>(kDisplaysPluginId);
    if (!displays)
        return false;
    const DWORD current = displays->getCurrentDisplay();
    DisplayInfo record;
    if (!displays->getDisplayInfo(current, record))
        return false;
    // Zeroed first so that bytes the EDID read leaves unwritten format as zeros rather than stack
    // contents.
    BYTE edid[kEdidBlockSize];
    std::memset(edid, 0, sizeof(edid));
    displays->getEdid(current, edid, kEdidBlockSize);
    auto* ddc = currentPlugin<IDdc>(kDdcPluginId);

    JsonHelper json(L"info.display");
    // The manufacturer code "KWZ" is shown as "TAVO"; any other code passes through.
    json.AddValue(L"Manufacturer", record.manufacturer == L"KWZ" ? std::wstring(L"TAVO") : record.manufacturer);
    json.AddValue(L"Description", record.monitorName);
    json.AddValue(L"PNP_ID", record.modelId);
    json.AddValue(L"serial_num", record.serialNumber);
    json.AddValue(L"manu_date", detail(edid, kEdidManufactureDate));
    json.AddValue(L"edid_rev", detail(edid, kEdidVersion));
    if (ddc) {
        int type = 0;
        int maximum = 0;
        int firmware = 0;
        // Display 0 is the DDC/CI plug-in's current display.
        ddc->queryVcp(0, kVcpFirmwareLevel, type, maximum, firmware);
        json.addInt(L"firmware_ver", firmware);
    } else {
        json.AddValue(L"firmware_ver", L"n/a");
    }
    json.AddValue(L"display_sig", formatVideoSignal(edid));

    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // When the current mode cannot be read, the mode is zeroed so the timing reads "0 x 0 @ 0 Hz"
    // rather than partial fields; a mode of 1920 by 1080 at 60 Hz gives "1920 x 1080 @60 Hz".
    if (!EnumDisplaySettingsW(record.adapterName.c_str(), ENUM_CURRENT_SETTINGS, &mode))
        mode = DEVMODEW{};
    wchar_t text[kDetailTextBuffer];
    std::swprintf(text, kDetailTextBuffer, L"%u x %u @%2u Hz", unsigned(mode.dmPelsWidth), unsigned(mode.dmPelsHeight),
                  unsigned(mode.dmDisplayFrequency));
    json.AddValue(L"current_timing", text);
    std::swprintf(text, kDetailTextBuffer, L"%ux %u @%2u Hz", unsigned(record.nativeWidth), unsigned(record.nativeHeight),
                  unsigned(record.nativeRefreshRate));
    json.AddValue(L"timing_recommend", text);
    json.AddValue(L"screen_size", formatScreenSize(edid));
    json.AddValue(L"display_gamma", detail(edid, kEdidGamma));
    json.AddValue(L"red_chrom", detail(edid, kEdidRedChromaticity));
    json.AddValue(L"green_chrom", detail(edid, kEdidGreenChromaticity));
    json.AddValue(L"blue_chrom", detail(edid, kEdidBlueChromaticity));
    json.AddValue(L"white_point", detail(edid, kEdidWhitePoint));
    json.AddValue(L"primary_disp", record.isPrimary ? L"Primary" : L"Secondary");

    std::wstring api = L"NULL API";
    int hasDdc = 0;
    if (ddc) {
        std::list<int> values;
        // "ddc" is 1 only when the version code's values can be read; "ddc_api" is "NULL API" only
        // without the plug-in, and otherwise whatever name the plug-in reports.
        hasDdc = ddc->getVcpValues(static_cast<int>(current), kVcpVersion, values) ? 1 : 0;
        api.clear();
        ddc->getDdcApiName(static_cast<int>(current), api);
    }
    json.addInt(L"ddc", hasDdc);
    json.AddValue(L"ddc_api", api);
    return json.toString(out);
}

} // namespace VMK
