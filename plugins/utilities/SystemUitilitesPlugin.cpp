/*
 * Implements the utilities interface on top of three helpers. ProgramLaunch starts Magnify.exe and
 * osk.exe, RunningPrograms finds and closes their processes, and UtilityScales converts between
 * the page's 0-100 scale and Windows' units for the mouse settings, which are applied through
 * SystemParametersInfoW and SetDoubleClickTime. init enters the starting state and initialises the
 * magnification API, which the destructor releases. An event from the DDC plug-in moves the
 * plug-in to running once checkDependencies passes. Apart from the two launches and setMouseSpeed,
 * every method answers true even when Windows refused, and logs the failure instead.
 */
#include "SystemUitilitesPlugin.h"

#include "RunningPrograms.h"
#include "UtilityScales.h"

#include <DebugPrint.h>
#include <IPlugin.h>


namespace VMK {
namespace {

constexpr const wchar_t* kMagnifierFile = L"Magnify.exe";
constexpr const wchar_t* kKeyboardFile = L"osk.exe";

} // namespace

SystemUitilitesPlugin::SystemUitilitesPlugin(IProduct* product) : PlugInBase(product, kSystemUtilitiesPluginId) {}

SystemUitilitesPlugin::~SystemUitilitesPlugin()
{
    dropSubscriptions();
    // Only an initialised API is released; operator bool reports m_initialized.
    if (m_magnification && !m_magnification.uninitialize())
        DebugPrint(L"[SystemUitilitesPlugin] magnification not released\n");
    // Both go with the program, whether or not this plug-in started them.
    RunningPrograms::closeFirstWindowOf(RunningPrograms::lastNamed(kMagnifierFile));
    RunningPrograms::closeFirstWindowOf(RunningPrograms::lastNamed(kKeyboardFile));
}

bool SystemUitilitesPlugin::getName(std::wstring& name)
{
    name = L"SystemUitilitesPlugin";
    return true;
}

void SystemUitilitesPlugin::onPluginEvent(int pluginId, int state)
{
    // Events from any other plug-in are ignored.
    if (pluginId != kDdcPluginId)
        return;
    updateDependency(pluginId, state);
    if (checkDependencies())
        enterState(kPluginRunning);
}

void SystemUitilitesPlugin::init()
{
    enterState(kPluginStarting);
    if (!m_magnification.initialize())
        DebugPrint(L"[SystemUitilitesPlugin] magnification not initialised\n");
}

bool SystemUitilitesPlugin::setMagnifier(bool on)
{
    if (on)
        return m_magnifier.launch();
    // Any Magnify.exe is ended, including one started elsewhere, and the answer is true even when
    // none was running or none could be ended.
    RunningPrograms::terminateAllNamed(kMagnifierFile);
    return true;
}

bool SystemUitilitesPlugin::setOnScreenKeyboard(bool on)
{
    if (on)
        return m_keyboard.launch();
    // Only the keyboard launched here: one the user started elsewhere stays.
    RunningPrograms::closeFirstWindowOf(m_keyboard.lastProcessId());
    // True even when nothing was closed: with no earlier launch, lastProcessId is 0 and
    // closeFirstWindowOf declines.
    return true;
}

bool SystemUitilitesPlugin::setMouseSpeed(int value)
{
    const UINT speed = UtilityScales::mouseSpeedOf(value);
    // SPI_SETMOUSESPEED takes the speed as the value of the pointer argument itself, not through a
    // pointer.
    return SystemParametersInfoW(SPI_SETMOUSESPEED, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(speed)),
                                 SPIF_SENDCHANGE) == 1;
}

bool SystemUitilitesPlugin::setDoubleClickSpeed(int value)
{
    if (!SetDoubleClickTime(UtilityScales::doubleClickMsOf(value)))
        DebugPrint(L"[SystemUitilitesPlugin] double-click time not set: %lu\n", GetLastError());
    return true;
}

bool SystemUitilitesPlugin::setWheelLines(int value)
{
    if (!SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, UtilityScales::wheelLinesOf(value), nullptr, SPIF_SENDCHANGE))
        DebugPrint(L"[SystemUitilitesPlugin] wheel lines not set: %lu\n", GetLastError());
    return true;
}

bool SystemUitilitesPlugin::getMouseSpeed(int* value)
{
    int speed = 0;
    // On failure speed stays 0, so the page receives 0.
    if (!SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &speed, 0))
        DebugPrint(L"[SystemUitilitesPlugin] mouse speed not read: %lu\n", GetLastError());
    *value = UtilityScales::valueOfMouseSpeed(speed < 0 ? 0 : static_cast<UINT>(speed));
    return true;
}

bool SystemUitilitesPlugin::getDoubleClickSpeed(int* value)
{
    *value = UtilityScales::valueOfDoubleClickMs(GetDoubleClickTime());
    return true;
}

bool SystemUitilitesPlugin::getWheelLines(int* value)
{
    UINT lines = 0;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        DebugPrint(L"[SystemUitilitesPlugin] wheel lines not read: %lu\n", GetLastError());
    *value = UtilityScales::valueOfWheelLines(lines);
    return true;
}

bool SystemUitilitesPlugin::isOnScreenKeyboardRunning(bool* running)
{
    *running = RunningPrograms::lastNamed(kKeyboardFile) != 0;
    return true;
}

bool SystemUitilitesPlugin::isMagnifierRunning(bool* running)
{
    *running = RunningPrograms::lastNamed(kMagnifierFile) != 0;
    return true;
}

} // namespace VMK
