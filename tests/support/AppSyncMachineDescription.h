#pragma once
// The machine application sync's tests and benchmark run on: what the running-application list, the
// foreground identity and the covered displays meet on a real desktop.
//
//   Displays (one adapter, 1920x1080 each): "left" at 0 (primary), "middle" at 1920, "right"
//   at 3840, and "mirror" showing the middle one's source.
//   Processes, in description order:
//     explorer.exe      "Progman", "WorkerW" and a "CabinetWClass" window ("Documents - File Explorer")
//     painter.exe       two "PainterFrame" windows of one program; its file has an icon and a
//                       version resource in English ("Painter") and German ("Maler"), the user's
//     dllhost.exe       "Viewer - One" and "Viewer - Two"
//     ApplicationFrameHost.exe   "ApplicationFrameWindow" frames hosting the CoreWindows of:
//                       Contoso.Calculator (manifest "Contoso Calculator"; the frame has only a
//                       big icon), Contoso.Photos (manifest "ms-resource:AppName"; titled
//                       "Photos"), SearchUI.exe ("Search") and a 64-bit wwahost.exe ("Game
//                       Hub") whose modules include Fabrikam.GameHub's package; plus an empty
//                       frame "Pending" whose CoreWindow has not appeared yet
//     Contoso.Notes     a top-level CoreWindow "Notes" (no manifest on the disk)
//     guard.exe         a protected process with the window "Guard"
//     ApplicationFrameHost.exe   a second, hung frame host: the frame "Maps" hosting Contoso.Maps
//   Disk: the manifests (Contoso Calculator's names the logo "Assets/Logo.png"), painter.exe.
//   The tests' machine adds the calculator's logo "Assets\Logo.scale-100.png" and two
//   advertised shortcuts on the user's desktop (AppSyncMachineTest).
//   Windows Installer: the component of "Fabrikam Suite" the first shortcut names.
#include <windows.h>

#include <cstdint>
#include <string>

namespace test {

std::string appSyncMachineDescription();
// The same with "left" and "right" made the brand's application-key monitors (DDC/CI with VCP
// 0xC6 = 0x83 and VCP 0xDC offering 17 "Racing" and 19 "FPS"), and "middle" too when asked.
std::string appSyncBrandMachineDescription(bool brandMiddle = false);

// Install folders and images of the packaged applications.
inline constexpr wchar_t kCalculatorFolder[] =
    L"C:\\Program Files\\WindowsApps\\Contoso.Calculator_1.2.3.0_x64__8wekyb3d8bbwe";
inline constexpr wchar_t kCalculatorImage[] =
    L"C:\\Program Files\\WindowsApps\\Contoso.Calculator_1.2.3.0_x64__8wekyb3d8bbwe\\Calculator.exe";
inline constexpr wchar_t kPhotosImage[] =
    L"C:\\Program Files\\WindowsApps\\Contoso.Photos_5.0.0.0_x64__8wekyb3d8bbwe\\Photos.exe";
inline constexpr wchar_t kNotesImage[] =
    L"C:\\Program Files\\WindowsApps\\Contoso.Notes_3.0.0.0_x64__8wekyb3d8bbwe\\Notes.exe";
inline constexpr wchar_t kMapsImage[] =
    L"C:\\Program Files\\WindowsApps\\Contoso.Maps_1.0.0.0_x64__8wekyb3d8bbwe\\Maps.exe";
// The calculator's logo, in its only (scaled) variant, and its colour.
inline constexpr wchar_t kCalculatorLogo[] =
    L"C:\\Program Files\\WindowsApps\\Contoso.Calculator_1.2.3.0_x64__8wekyb3d8bbwe\\Assets\\Logo.scale-100.png";
inline constexpr uint32_t kCalculatorLogoColor = 0xFF30A050;
inline constexpr wchar_t kPainterImage[] = L"C:\\Program Files\\Tintwell\\Painter\\painter.exe";

// Windows Installer's product "Fabrikam Suite" with its one installed component, and the
// advertised shortcuts to it (the second names a component the machine lacks).
inline constexpr wchar_t kSuiteProduct[] = L"{11111111-2222-3333-4444-555555555555}";
inline constexpr wchar_t kSuiteComponent[] = L"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
inline constexpr wchar_t kAdvertisedShortcut[] = L"C:\\Users\\User\\Desktop\\Fabrikam Suite.lnk";
inline constexpr wchar_t kBrokenAdvertisedShortcut[] = L"C:\\Users\\User\\Desktop\\Fabrikam Tools.lnk";

// Display ids of the four monitors.
inline constexpr DWORD kLeftDisplay = 0x10001;
inline constexpr DWORD kMiddleDisplay = 0x10002;
inline constexpr DWORD kRightDisplay = 0x10003;
inline constexpr DWORD kMirrorDisplay = 0x20002;

} // namespace test
