/*
 * Adds the brand's template and custom-layout members to the partition view model, reaching the
 * brand's partition class through plug-in 1. init must run first, and members that need that class
 * answer false while it is null.
 */
#include "vmDP_TAVO.h"

#include "CustomLayoutSvg.h"
#include "JsonHelper.h"

#include <DPPlugin_TAVO.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IProduct.h>

namespace VMK {
namespace {

// What a monitor without a stored template shows: the quarters.
constexpr int kDefaultTemplate = 4;

} // namespace

void vmDP_TAVO::init(IProduct* product)
{
    DesktopPartition_VM::init(product);
    if (product)
        m_brand = dynamic_cast<DPPlugin_TAVO*>(product->getPlugin(kPartitionPluginId));
}

// Uses m_brand unchecked; its one caller, getData, checks it first.
int vmDP_TAVO::currentTemplate()
{
    if (!displays())
        return kDefaultTemplate;
    DWORD screen = displays()->getCurrentScreen();
    // The template map is kept by screen index; a display id is turned into one.
    if (screen > 0xFFFF)
        screen = static_cast<DWORD>(displays()->getScreenIndex(screen));
    DWORD stored = 0;
    // A screen with no stored template, or a failed lookup, gives 4.
    return m_brand->getTemplateType(static_cast<int>(screen), stored) ? static_cast<int>(stored) : kDefaultTemplate;
}

bool vmDP_TAVO::getData(std::wstring member, std::wstring& out)
{
    if (member != L"template")
        return DesktopPartition_VM::getData(member, out);
    if (!m_brand)
        return false;
    JsonHelper json(L"dp.template");
    json.addInt(L"supported", 1);
    json.addInt(L"value", currentTemplate());
    return json.toString(out);
}

bool vmDP_TAVO::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    if (member == L"set_template") {
        if (!m_brand)
            return false;
        // The page number parsed from the arguments is the template; the answer is true whatever
        // applyTemplate does, and out is left untouched.
        m_brand->applyTemplate(kCurrentScreen, pageNumber(arguments));
        return true;
    }
    if (member == L"get_custom_svg") {
        if (!m_brand)
            return false;
        ZoneList zones;
        m_brand->getCustomZones(kCurrentScreen, zones);
        out = customLayoutSvg(zones);
        return true;
    }
    return DesktopPartition_VM::call(member, arguments, out);
}

} // namespace VMK
