/*
 * Registers, once per process, the entry tables of the Windows libraries this platform implements
 * with sim::Modules, keyed by library file name. Most tables are fixed. A few are factories that,
 * given a machine, read its SystemProfile Windows version or its WindowsInstaller component. These
 * either return nullopt, so the library does not exist on that machine, or leave out the entries
 * that version lacks. Every entry maps an exported name to the platform's own function through
 * sim::entryPoint.
 */
#include "SystemLibraries.h"

#include <windows.h>
#include <dpapi.h>
#include <dwmapi.h>
#include <dxgi1_6.h>
#include <lm.h>
#include <msi.h>
#include <magnification.h>
#include <oleacc.h>
#include <psapi.h>
#include <shellscalingapi.h>
#include <shlobj.h>
#include <uxtheme.h>

#include <sim/Modules.h>
#include <sim/SystemProfile.h>
#include <sim/WindowsInstaller.h>

#include <mutex>

namespace win32::modules {
namespace {

using sim::entryPoint;

// Compares major, then minor, then build. Version 6.3 passes atLeast(6, 2) on its minor alone,
// whatever its build. 10.0.14393 passes (10, 0, 14393) and 10.0.10586 does not. The default build
// of 0 admits every build of a given major.minor.
bool atLeast(const sim::SystemProfile::WindowsVersion& windows, uint32_t major, uint32_t minor, uint32_t build = 0)
{
    if (windows.major != major)
        return windows.major > major;
    if (windows.minor != minor)
        return windows.minor > minor;
    return windows.build >= build;
}

const sim::SystemProfile::WindowsVersion& windowsOf(sim::Machine& machine)
{
    // Read from the machine passed to the factory, so each machine's own profile decides the
    // answer.
    return machine.component<sim::SystemProfile>().windows();
}

// The table is captured by value. The factory ignores the machine and returns a copy of the same
// entries every time.
void always(const wchar_t* name, sim::EntryPoints entries)
{
    sim::Modules::provide(name, [entries](sim::Machine&) { return std::optional<sim::EntryPoints>(entries); });
}

} // namespace

void provideSystemLibraries()
{
    // Repeated or concurrent calls register the tables only once.
    static std::once_flag once;
    std::call_once(once, [] {
        always(L"ntdll.dll", {{"RtlGetVersion", entryPoint(&RtlGetVersion)}});
        // Kernel32 exports the loader functions themselves, so a program can reach LoadLibraryW or
        // GetProcAddress through GetProcAddress.
        always(L"kernel32.dll",
               {{"IsWow64Process", entryPoint(&IsWow64Process)},
                {"GetVersionExW", entryPoint(&GetVersionExW)},
                {"VerifyVersionInfoW", entryPoint(&VerifyVersionInfoW)},
                {"VerSetConditionMask", entryPoint(&VerSetConditionMask)},
                {"GetUserDefaultUILanguage", entryPoint(&GetUserDefaultUILanguage)},
                {"LoadLibraryW", entryPoint(&LoadLibraryW)},
                {"LoadLibraryExW", entryPoint(&LoadLibraryExW)},
                {"GetProcAddress", entryPoint(&GetProcAddress)},
                {"FreeLibrary", entryPoint(&FreeLibrary)},
                {"GetModuleHandleW", entryPoint(&GetModuleHandleW)},
                {"QueryFullProcessImageNameW", entryPoint(&QueryFullProcessImageNameW)}});
        always(L"psapi.dll", {{"GetModuleFileNameExW", entryPoint(&GetModuleFileNameExW)},
                              {"EnumProcessModulesEx", entryPoint(&EnumProcessModulesEx)}});
        always(L"version.dll", {{"GetFileVersionInfoSizeW", entryPoint(&GetFileVersionInfoSizeW)},
                                {"GetFileVersionInfoW", entryPoint(&GetFileVersionInfoW)},
                                {"VerQueryValueW", entryPoint(&VerQueryValueW)}});
        always(L"netapi32.dll", {{"NetWkstaGetInfo", entryPoint(&NetWkstaGetInfo)},
                                 {"NetApiBufferFree", entryPoint(&NetApiBufferFree)}});
        always(L"shell32.dll", {{"SHGetFolderPathW", entryPoint(&SHGetFolderPathW)},
                                {"SHGetSpecialFolderPathW", entryPoint(&SHGetSpecialFolderPathW)},
                                {"SHGetKnownFolderPath", entryPoint(&SHGetKnownFolderPath)},
                                {"SHCreateShellItemArrayFromDataObject",
                                 entryPoint(&SHCreateShellItemArrayFromDataObject)}});
        always(L"advapi32.dll", {{"RegOpenKeyExW", entryPoint(&RegOpenKeyExW)},
                                 {"RegQueryValueExW", entryPoint(&RegQueryValueExW)},
                                 {"RegCloseKey", entryPoint(&RegCloseKey)},
                                 {"RegGetValueW", entryPoint(&RegGetValueW)}});
        always(L"crypt32.dll", {{"CryptProtectMemory", entryPoint(&CryptProtectMemory)},
                                {"CryptUnprotectMemory", entryPoint(&CryptUnprotectMemory)}});
        // Windows 7 and 8 have the library without the factory of DXGI 1.3.
        sim::Modules::provide(L"dxgi.dll", [](sim::Machine& machine) {
            // Below 6.3 the library still loads but its table is empty. GetProcAddress for
            // CreateDXGIFactory2 then fails with ERROR_PROC_NOT_FOUND, while the load itself
            // succeeds.
            sim::EntryPoints entries;
            if (atLeast(windowsOf(machine), 6, 3))
                entries["CreateDXGIFactory2"] = entryPoint(&CreateDXGIFactory2);
            return std::optional<sim::EntryPoints>(entries);
        });
        // Windows Installer is there only on machines that describe it.
        sim::Modules::provide(L"msi.dll", [](sim::Machine& machine) -> std::optional<sim::EntryPoints> {
            // Without the installer component the factory returns nullopt, so the library is
            // absent on that machine.
            if (!machine.component<sim::WindowsInstaller>().present())
                return std::nullopt;
            return sim::EntryPoints{{"MsiGetShortcutTargetW", entryPoint(&MsiGetShortcutTargetW)},
                                    {"MsiProvideComponentW", entryPoint(&MsiProvideComponentW)}};
        });
        always(L"oleacc.dll", {{"GetProcessHandleFromHwnd", entryPoint(&GetProcessHandleFromHwnd)}});
        always(L"magnification.dll", {{"MagInitialize", entryPoint(&MagInitialize)},
                                      {"MagUninitialize", entryPoint(&MagUninitialize)}});
        // Windows 8 brought the library, Windows 8.1 its per-monitor scaling.
        sim::Modules::provide(L"shcore.dll", [](sim::Machine& machine) -> std::optional<sim::EntryPoints> {
            const sim::SystemProfile::WindowsVersion& windows = windowsOf(machine);
            // Below 6.2 the library is absent. At 6.2 it loads with an empty table. From 6.3 it
            // has all three DPI functions.
            if (!atLeast(windows, 6, 2))
                return std::nullopt;
            sim::EntryPoints entries;
            if (atLeast(windows, 6, 3)) {
                entries["SetProcessDpiAwareness"] = entryPoint(&SetProcessDpiAwareness);
                entries["GetProcessDpiAwareness"] = entryPoint(&GetProcessDpiAwareness);
                entries["GetDpiForMonitor"] = entryPoint(&GetDpiForMonitor);
            }
            return std::optional<sim::EntryPoints>(entries);
        });
        always(L"uxtheme.dll", {{"OpenThemeData", entryPoint(&OpenThemeData)},
                                {"CloseThemeData", entryPoint(&CloseThemeData)},
                                {"IsThemeBackgroundPartiallyTransparent",
                                 entryPoint(&IsThemeBackgroundPartiallyTransparent)}});
        // The desktop window manager came with Windows Vista.
        sim::Modules::provide(L"dwmapi.dll", [](sim::Machine& machine) -> std::optional<sim::EntryPoints> {
            // Below 6.0 the library is absent; from 6.0 on, all five functions are present.
            if (!atLeast(windowsOf(machine), 6, 0))
                return std::nullopt;
            return sim::EntryPoints{{"DwmIsCompositionEnabled", entryPoint(&DwmIsCompositionEnabled)},
                                    {"DwmGetWindowAttribute", entryPoint(&DwmGetWindowAttribute)},
                                    {"DwmRegisterThumbnail", entryPoint(&DwmRegisterThumbnail)},
                                    {"DwmUnregisterThumbnail", entryPoint(&DwmUnregisterThumbnail)},
                                    {"DwmUpdateThumbnailProperties", entryPoint(&DwmUpdateThumbnailProperties)}};
        });
        // GetDpiForWindow came with Windows 10 version 1607.
        sim::Modules::provide(L"user32.dll", [](sim::Machine& machine) {
            // These four entries exist on every version.
            sim::EntryPoints entries{{"SetProcessDPIAware", entryPoint(&SetProcessDPIAware)},
                                     {"IsProcessDPIAware", entryPoint(&IsProcessDPIAware)},
                                     {"MonitorFromWindow", entryPoint(&MonitorFromWindow)},
                                     {"GetMonitorInfoW", entryPoint(&GetMonitorInfoW)}};
            // A 10.0.10586 machine gets user32 without GetDpiForWindow; 10.0.14393 and later get
            // it.
            if (atLeast(windowsOf(machine), 10, 0, 14393))
                entries["GetDpiForWindow"] = entryPoint(&GetDpiForWindow);
            return std::optional<sim::EntryPoints>(entries);
        });
    });
}

} // namespace win32::modules
