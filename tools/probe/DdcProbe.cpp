/*
 * Starts the program's product with its plug-ins, waits for the DDC/CI plug-in to finish
 * enumerating, and prints what it learnt about each active display. printDdc builds and starts the
 * product and looks up the DDC/CI and displays plug-ins by id. It polls waitUntilEnumerated,
 * prints one line per active display with printDisplay, and stops the product on every path.
 * printDisplay combines the plug-in's answers with the back end's name from backEndName and the
 * cached values from cachedValuesJson.
 */
#include "DdcProbe.h"

#include "JsonLine.h"
#include "SdkBackedBuilders.h"

#include <CurrentSdkApi.h>
#include <DdcPlugin_Tavo.h>
#include <DriverInfo.h>
#include <IDisplay.h>
#include <Product.h>

#include <cstdio>
#include <list>
#include <string>

namespace {

// Enumerating reads every monitor's capabilities, which takes the better part of a second each.
constexpr DWORD kEnumerationPatienceMs = 60000;

// Until the plug-in runs and every display's enumeration has ended: a display the display SDK
// serves beside the others is read after the plug-in runs.
bool waitUntilEnumerated(VMK::DdcPlugin_Tavo& plugin, VMK::IDisplay& displays)
{
    // Fetches the display list afresh on every poll, so a display that appears later is waited for
    // too.
    auto enumerated = [&] {
        if (plugin.getState() != VMK::kPluginRunning)
            return false;
        std::list<VMK::DisplayInfo> records;
        displays.getActiveDisplayInfos(records);
        for (const VMK::DisplayInfo& record : records)
            if (plugin.isEnumerating(record.displayId))
                return false;
        return true;
    };
    const DWORD start = GetTickCount();
    while (!enumerated()) {
        // Unsigned subtraction of DWORD tick counts stays correct across GetTickCount's 32-bit
        // wrap.
        if (GetTickCount() - start > kEnumerationPatienceMs)
            return false;
        // Polls every 20 ms, so about 3000 polls at most before kEnumerationPatienceMs runs out.
        Sleep(20);
    }
    return true;
}

std::string cachedValuesJson(VMK::DdcPlugin_Tavo& plugin, int display)
{
    std::string json = "{";
    // Tries all 256 codes; only those the plug-in has cached appear, keyed by two upper-case hex
    // digits.
    for (int code = 0; code <= 0xFF; ++code) {
        VMK::VCPInfo entry;
        if (!plugin.cachedVcp(display, code, entry))
            continue;
        char key[8];
        std::snprintf(key, sizeof key, "%02X", code);
        json += std::string(json.size() > 1 ? "," : "") + "\"" + key + "\":{\"type\":" + std::to_string(entry.type) +
                ",\"maximum\":" + std::to_string(entry.maximum) + ",\"current\":" +
                (entry.current == VMK::VCPInfo::kUnknownValue ? std::string("null") : std::to_string(entry.current)) +
                "}";
    }
    return json + "}";
}

// The name of the back end that serves the display now. The brand's enumeration keeps no names,
// so the back end is asked; it answers from its own record, without talking to the monitor.
bool backEndName(int display, std::wstring& name)
{
    VMK::ISdkAPI* api = VMK::sdkApiFor(display);
    sDriverInfo driver{};
    // version is filled with the structure's size before getDriverInfo fills the rest.
    driver.version = sizeof driver;
    if (api == nullptr || !api->getDriverInfo(display, &driver))
        return false;
    // The last byte is forced to zero so the narrow name ends inside the array even when the back
    // end filled all of it.
    driver.apiName[sizeof driver.apiName - 1] = '\0';
    const std::string narrow(driver.apiName);
    // Each byte becomes one wide character, which keeps ASCII names as they are.
    name.assign(narrow.begin(), narrow.end());
    return true;
}

void printDisplay(VMK::DdcPlugin_Tavo& plugin, const VMK::DisplayInfo& record)
{
    const int display = record.displayId;
    const bool ddcci = plugin.hasChannel(display);
    std::wstring api, model;
    JsonLine line;
    line.number("id", static_cast<DWORD>(display)).text("name", record.monitorName).boolean("ddcci", ddcci);
    // When no back end answers, api is written as JSON null rather than an empty string; model
    // below follows the same rule.
    if (backEndName(display, api))
        line.text("api", api);
    else
        line.raw("api", "null");
    line.boolean("native", plugin.isNativeDriverFor(display));
    if (plugin.getCapabilityModel(display, model))
        line.text("model", model);
    else
        line.raw("model", "null");
    line.boolean("moba", plugin.isMobaSupported(display));
    line.raw("vcp", cachedValuesJson(plugin, display)).print();
}

} // namespace

int printDdc(bool sdkBackEnd)
{
    // The builders are chosen by sdkBackEnd before start, so the back-end switch is in place
    // before any plug-in starts.
    VMK::Product product(nullptr, nullptr, VMK::productBuildersOnTheSdk(sdkBackEnd));
    product.start();
    auto* plugin = dynamic_cast<VMK::DdcPlugin_Tavo*>(product.getPlugin(VMK::kDdcPluginId));
    auto* displays = dynamic_cast<VMK::IDisplay*>(product.getPlugin(VMK::kDisplaysPluginId));
    int exitCode = 0;
    // dynamic_cast gives null when a plug-in is absent or of another type; either one missing ends
    // the probe with exit code 1.
    if (plugin == nullptr || displays == nullptr) {
        std::fprintf(stderr, "monovue-probe: the DDC/CI plug-in could not be built\n");
        exitCode = 1;
    } else if (!waitUntilEnumerated(*plugin, *displays)) {
        std::fprintf(stderr, "monovue-probe: the DDC/CI plug-in did not finish enumerating\n");
        exitCode = 1;
    } else {
        std::list<VMK::DisplayInfo> records;
        displays->getActiveDisplayInfos(records);
        for (const VMK::DisplayInfo& record : records)
            printDisplay(*plugin, record);
    }
    // Runs on every path, the failures above included.
    product.stop();
    return exitCode;
}
