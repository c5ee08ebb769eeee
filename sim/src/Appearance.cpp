/*
 * Holds the simulated machine's look settings: whether desktop composition is switched on, whether
 * themed frames are transparent, and which font families are installed. The constructor reads them
 * once from the machine description's <system> and <fonts> sections. Every getter and setter after
 * that takes the same mutex, so other threads may read and change them at any time.
 */
#include "sim/Appearance.h"

#include "sim/Text.h"

#include <algorithm>
#include <cwctype>

namespace sim {
namespace {

// The families a fresh Windows has that programs ask for by name.
const std::vector<std::wstring> kDefaultFamilies{L"Arial", L"Courier New", L"Microsoft Sans Serif", L"Segoe UI",
                                                 L"Tahoma", L"Times New Roman", L"Verdana"};

// Compares one wide character at a time after towlower. The four-iterator std::equal also checks
// both ends, so strings of different lengths never match.
bool sameName(const std::wstring& a, const std::wstring& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

} // namespace

Appearance::Appearance(Machine& machine)
{
    const pugi::xml_node system = machine.description().child("system");
    composition_ = system.attribute("composition").as_bool(true);
    themeFrameTransparent_ = system.attribute("theme-frame-transparent").as_bool(false);
    const pugi::xml_node fonts = machine.description().child("fonts");
    // Without a <fonts> section the machine gets the default families; a section that is present
    // but empty leaves it with none.
    if (!fonts) {
        fontFamilies_ = kDefaultFamilies;
        return;
    }
    for (const pugi::xml_node family : fonts.children("family"))
        fontFamilies_.push_back(fromUtf8(family.attribute("name").as_string()));
}

bool Appearance::hasFontFamily(const std::wstring& name) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(fontFamilies_.begin(), fontFamilies_.end(),
                       [&](const std::wstring& family) { return sameName(family, name); });
}

std::vector<std::wstring> Appearance::fontFamilies() const
{
    std::lock_guard lock(mutex_);
    return fontFamilies_;
}

bool Appearance::compositionSwitch() const
{
    std::lock_guard lock(mutex_);
    return composition_;
}

void Appearance::setCompositionSwitch(bool on)
{
    std::lock_guard lock(mutex_);
    composition_ = on;
}

bool Appearance::themeFrameTransparent() const
{
    std::lock_guard lock(mutex_);
    return themeFrameTransparent_;
}

void Appearance::setThemeFrameTransparent(bool transparent)
{
    std::lock_guard lock(mutex_);
    themeFrameTransparent_ = transparent;
}

} // namespace sim
