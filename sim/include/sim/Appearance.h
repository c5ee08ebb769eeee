#pragma once
// How the machine's screen looks to programs: the installed font families, whether desktop
// composition is on (a switch of Windows before 8; from Windows 8 on it always is), and
// whether the visual style's window frame is partly transparent.
//
// Read from the description:
//   <system composition="true|false" theme-frame-transparent="true|false">
//   <fonts><family name="Arial"/>...</fonts>   (without it, the families of a fresh Windows)
#include "sim/Machine.h"

#include <mutex>
#include <string>
#include <vector>

namespace sim {

class Appearance : public Component {
public:
    explicit Appearance(Machine& machine);

    // Whether the family is installed (names compare without case).
    bool hasFontFamily(const std::wstring& name) const;
    std::vector<std::wstring> fontFamilies() const;
    // The family GDI+ answers for its generic sans-serif family.
    static constexpr const wchar_t* kGenericSansSerif = L"Microsoft Sans Serif";

    // The user's composition switch (Windows Vista and 7); default on.
    bool compositionSwitch() const;
    void setCompositionSwitch(bool on);
    bool themeFrameTransparent() const;
    void setThemeFrameTransparent(bool transparent);

private:
    mutable std::mutex mutex_;
    std::vector<std::wstring> fontFamilies_;
    bool composition_ = true;
    bool themeFrameTransparent_ = false;
};

} // namespace sim
