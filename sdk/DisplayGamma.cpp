// The display base's GDI gamma ramps, loaded into the Windows source that shows the display.
#include "Display.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kDeviceNameCapacity = 25;

// A device context of the display's source; null when there is none.
HDC sourceContext(const char* name)
{
    const HDC context = CreateDCA(nullptr, name, nullptr, nullptr);
    if (!context)
        std::printf("Could Not Retrieve Device Context Of The Desktop Window");
    return context;
}

} // namespace

BOOL CDisplay::SetGammaRampGDI(const VMKSDK::GammaRampRecord* record)
{
    if (!record)
        return FALSE;
    char name[kDeviceNameCapacity] = {};
    if (!GetDeviceName(name, sizeof name))
        std::snprintf(name, sizeof name, "%s", "\\\\.\\Display1");
    // A monitor's name ("\\.\DISPLAY2\Monitor0") names the ramp of its adapter's source.
    if (char* monitor = std::strstr(name, "Monitor"); monitor && monitor > name)
        monitor[-1] = 0;
    const HDC context = sourceContext(name);
    if (!context)
        return FALSE;
    const BOOL loaded = SetDeviceGammaRamp(context, const_cast<WORD*>(&record->ramp[0][0]));
    DeleteDC(context);
    return loaded;
}

BOOL CDisplay::GetGammaRampGDI(VMKSDK::GammaRampRecord* record)
{
    char name[kDeviceNameCapacity] = {};
    if (!record || !GetDeviceName(name, sizeof name))
        return FALSE;
    const HDC context = sourceContext(name);
    if (!context)
        return FALSE;
    const BOOL read = GetDeviceGammaRamp(context, &record->ramp[0][0]);
    DeleteDC(context);
    return read;
}
