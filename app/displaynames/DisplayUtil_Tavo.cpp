/*
 * Overrides only the monitor's own label; positions and prefixes still come from DisplayUtil's
 * composition.
 */
#include "DisplayUtil_Tavo.h"

#include "RememberedModelName.h"

namespace VMK {
namespace {

bool contains(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

} // namespace

std::wstring DisplayUtil_Tavo::formatName(const DisplayInfo& record)
{
    const std::wstring& monitor = record.monitorName;
    if (monitor.empty())
        return L"Generic Display";
    std::wstring name = monitor;
    // The maker counts as the brand when its manufacturer text contains either brand code. Only
    // then is the brand prefix added and a small model's name remembered.
    const bool brand = contains(record.manufacturer, L"KWZ") || contains(record.manufacturer, L"TAVO");
    if (brand) {
        if (!contains(monitor, L"TAVO ") && !contains(monitor, L"KWZ "))
            name = L"TAVO " + monitor;
        if (contains(monitor, L"JYT48D") || contains(monitor, L"JYT42D"))
            rememberModelName(monitor);
    }
    if (name.size() > kMaxNameLength)
        name.resize(kMaxNameLength);
    return name;
}

} // namespace VMK
