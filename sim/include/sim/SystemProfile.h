#pragma once
// Who and what the machine is: its Windows version and architecture, languages, computer and
// user names, where the program is installed, whether the user runs elevated, and where the
// standard folders of Windows are. Read from the <system> section of the description.
#include "sim/Machine.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace sim {

// The standard folders of Windows (the shell's known folders).
enum class KnownFolder {
    Windows,
    System,
    ProgramFiles,    // as the program sees it: "Program Files (x86)" for a 32-bit program on 64-bit Windows
    ProgramFilesX86, // the 32-bit programs' folder ("Program Files" on 32-bit Windows)
    ProgramFilesNative,
    CommonAppData,
    UserProfile,
    RoamingAppData,
    LocalAppData,
    Desktop,
    Documents,
    Startup,
    Temp,
};

class SystemProfile : public Component {
public:
    struct WindowsVersion {
        uint32_t major = 10;
        uint32_t minor = 0;
        uint32_t build = 19045;
        uint16_t servicePackMajor = 0;
        uint16_t servicePackMinor = 0;
        std::wstring servicePack; // "Service Pack 1", or empty
        uint8_t productType = 1;  // 1 workstation, 2 domain controller, 3 server
    };

    explicit SystemProfile(Machine& machine);

    const WindowsVersion& windows() const noexcept { return windows_; }
    // Windows itself is 64-bit; the program (a 32-bit image) then runs under WOW64.
    bool is64BitWindows() const noexcept { return is64Bit_; }
    bool wow64() const noexcept { return is64Bit_; }

    // Whether the program runs with administrator rights (writes to the machine hive need them).
    bool elevated() const noexcept { return elevated_.load(); }
    void setElevated(bool elevated) noexcept { elevated_.store(elevated); }

    uint16_t userLanguage() const noexcept { return userLanguage_.load(); }
    // The user picks another language in Windows' settings while programs run; Windows then
    // broadcasts WM_SETTINGCHANGE ("intl"), which tests raise through Desktop::changeSetting.
    void setUserLanguage(uint16_t language) noexcept { userLanguage_.store(language); }
    uint16_t systemLanguage() const noexcept { return systemLanguage_; }
    uint16_t uiLanguage() const noexcept { return uiLanguage_; }

    const std::wstring& computerName() const noexcept { return computerName_; }
    const std::wstring& workgroup() const noexcept { return workgroup_; }
    const std::wstring& userName() const noexcept { return userName_; }
    // The program's own file, a Windows path ("C:\Program Files (x86)\...\Monovue.exe").
    const std::wstring& programPath() const noexcept { return programPath_; }

    // The Windows path of a standard folder, without a trailing backslash.
    std::wstring folder(KnownFolder folder) const;

private:
    WindowsVersion windows_;
    bool is64Bit_ = true;
    std::atomic<bool> elevated_{false};
    std::atomic<uint16_t> userLanguage_{0x0409};
    uint16_t systemLanguage_ = 0x0409;
    uint16_t uiLanguage_ = 0x0409;
    std::wstring computerName_;
    std::wstring workgroup_;
    std::wstring userName_;
    std::wstring programPath_;
};

} // namespace sim
