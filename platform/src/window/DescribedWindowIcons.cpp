/*
 * Turns a described window's icon images into HICONs from modules::sharedIcon, keyed by a source
 * name built from the handle and size.
 */
#include "DescribedWindowIcons.h"

#include "modules/Icon.h"

#include <string>

namespace win32::window {

// Any kind other than ICON_BIG gets the small image; the name for handle 42's big icon is
// "window#42#big".
HICON describedWindowIcon(const sim::DesktopWindow& window, WPARAM kind)
{
    const bool big = kind == ICON_BIG;
    const auto& image = big ? window.bigIcon : window.smallIcon;
    if (!image)
        return nullptr;
    const std::wstring source = L"window#" + std::to_wstring(window.handle) + (big ? L"#big" : L"#small");
    return modules::sharedIcon(*image, source);
}

} // namespace win32::window
