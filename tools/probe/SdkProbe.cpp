/*
 * Prints the SDK's displays as JSON lines. printSdk creates the display system and stores it in
 * g_displaySystem before Initialize runs. It then enumerates, hands each display to printDisplay
 * and releases the system after the loop. printDisplay pairs each display with its cache record by
 * display index, and reads brightness and capabilities only when DetectDDC answers nonzero.
 */
#include "SdkProbe.h"

#include "JsonLine.h"

#include <CapabilitiesLimit.h>
#include <Caching.h>
#include <VMKDisplaySystem.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// 8-bit SDK text as JSON text, or null.
std::string textOrNull(bool have, const char* text)
{
    // Each 8-bit character becomes one wide character, and the text must be null-terminated, which
    // the zero-filled buffers below provide.
    return have ? JsonLine::quote(std::wstring(text, text + std::char_traits<char>::length(text))) : "null";
}

std::string displayInfo(VMKSDK::IDisplay* display, int id)
{
    char text[256] = {};
    int size = sizeof text;
    return textOrNull(display->GetDisplayInfo(id, text, &size) && text[0] != '\0', text);
}

void printDisplay(VMKSDK::IDisplay* display)
{
    // A reference taken before ParseCapString runs, so the model read further down sees the record
    // as it stands after parsing.
    const sDisplayCacheEntry& record = g_pCaching->Section()->records[display->GetDisplayIndex()];
    char driver[64] = {};
    int driverSize = sizeof driver;
    const bool haveDriver = display->GetDriverName(driver, &driverSize);
    char pnp[64] = {};
    const bool havePnp = display->GetPnPId(pnp);

    int type = 0, maximum = 0, current = 0;
    // As the SDK's clients do, the display is asked whether its monitor speaks DDC/CI.
    const bool ddcci = display->DetectDDC() != 0;
    const bool haveBrightness = ddcci && display->GetVCP(0x10, &type, &maximum, &current);
    // One extra zero byte keeps the capabilities text terminated even at the limit, and the
    // printed length is bounded by the buffer.
    std::vector<char> caps(kCapabilitiesTextLimit + 1, 0);
    int capsSize = static_cast<int>(caps.size());
    const bool haveCaps = ddcci && display->GetCapString(caps.data(), &capsSize);
    const bool haveModel = haveCaps && display->ParseCapString() && record.capsModel[0] != '\0';
    const std::string model(record.capsModel, strnlen(record.capsModel, sizeof record.capsModel));

    JsonLine()
        .number("port", record.displayPort)
        .number("driverType", display->GetDriverType())
        .raw("driver", textOrNull(haveDriver, driver))
        .raw("pnpId", textOrNull(havePnp, pnp))
        .raw("monitorName", displayInfo(display, kInfoMonitorName))
        .raw("serial", displayInfo(display, kInfoSerialNumber))
        .boolean("ddcci", ddcci)
        .raw("vcp10", haveBrightness ? std::to_string(current) : "null")
        .raw("model", textOrNull(haveModel, model.c_str()))
        .raw("capabilitiesLength", haveCaps ? std::to_string(strnlen(caps.data(), caps.size())) : "null")
        .print();
}

} // namespace

int printSdk()
{
    auto* system = new CVMKDisplaySystem;
    g_displaySystem = system;
    system->Initialize("SDK");
    const bool found = system->EnumerateDisplays(0);
    for (VMKSDK::IDisplay* display = system->GetFirstDisplay(); display; display = system->GetNextDisplay())
        printDisplay(display);
    system->Release();
    // The displays are printed even when EnumerateDisplays fails; only the exit code reports the
    // failure.
    return found ? 0 : 1;
}
