/*
 * Connects the pivot page to the pivot plug-in. getData builds JSON answers, most carrying a
 * "supported" flag for whether the current display's capabilities list the orientation code.
 * setData changes the automatic switch or the orientation, and call answers the "supported" query
 * or rotates. The view model subscribes to the plug-in's data events in init and leaves the bus in
 * the destructor.
 */
#include "PivotVM.h"

#include "JsonHelper.h"

#include "presenter/MemberName.h"

#include <IPivot.h>
#include <IPlugin.h>
#include <IProduct.h>

#include <cwchar>
#include <list>

namespace VMK {
namespace {


int number(const std::wstring& text)
{
    // wcstol reads the leading digits and ignores the rest: "90deg" gives 90, and "abc" gives 0.
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

// The page offers four angles; any other value turns the desktop back to 0 degrees.
int quarterTurnOrZero(int angle)
{
    return angle == 90 || angle == 180 || angle == 270 ? angle : 0;
}

} // namespace

PivotVM::PivotVM(IBasicPresenter* presenter) : ViewModelBase(presenter, L"pivot") {}

PivotVM::~PivotVM()
{
    listener().unsubscribeAll();
}

void PivotVM::init(IProduct* product)
{
    if (!product)
        return;
    m_pivot = dynamic_cast<IPivot*>(product->getPlugin(kPivotPluginId));
    // Subscribes even when the plug-in is not a pivot plug-in; every request still answers false
    // then.
    listener().subscribe(product, kPivotPluginId, static_cast<IDataEvent*>(this));
}

bool PivotVM::readsDdc(const std::wstring& member)
{
    return !isMember(member, L"rotate");
}

bool PivotVM::orientationListed()
{
    std::list<int> values;
    // Only the call's success counts; the listed values are discarded.
    return m_pivot && m_pivot->getOrientationValues(kCurrentDisplay, values);
}

JsonHelper PivotVM::listedJson(const wchar_t* name)
{
    JsonHelper json(name);
    json.addInt(L"supported", orientationListed() ? 1 : 0);
    return json;
}

bool PivotVM::orientJson(int angle, std::wstring& out)
{
    JsonHelper json = listedJson(L"pivot.orient");
    json.addInt(L"value", angle);
    // The page always offers every angle, also where the monitor reports none.
    json.addArray(L"values", {L"0", L"90", L"180", L"270"});
    return json.toString(out);
}

bool PivotVM::getData(std::wstring member, std::wstring& out)
{
    if (!m_pivot)
        return false;
    if (isMember(member, L"supported")) {
        JsonHelper json(L"pivot.supported");
        json.addInt(L"value", orientationListed() ? 1 : 0);
        return json.toString(out);
    }
    if (isMember(member, L"en_auto")) {
        JsonHelper json = listedJson(L"pivot.en_auto");
        json.addInt(L"value", m_pivot->isPivotEnabled(kCurrentDisplay) ? 1 : 0);
        return json.toString(out);
    }
    if (isMember(member, L"osd_en_auto")) {
        JsonHelper json(L"pivot.osd_en_auto");
        json.addInt(L"value", m_pivot->isOrientationAvailable(kCurrentDisplay) ? 1 : kNotAvailable);
        return json.toString(out);
    }
    if (isMember(member, L"orient"))
        return orientJson(m_pivot->getOrientationAngle(kCurrentDisplay), out);
    return false;
}

bool PivotVM::setData(std::wstring member, const std::wstring& value)
{
    if (!m_pivot)
        return false;
    if (isMember(member, L"en_auto")) {
        // The switch reads back from the settings: one they did not keep stays as it was.
        tellNotStored(L"pivot.en_auto", value, m_pivot->setPivotEnabled(kCurrentDisplay, number(value) != 0));
        return true;
    }
    if (isMember(member, L"orient")) {
        // An angle outside the four, for example 45, rotates to 0.
        m_pivot->rotate(kCurrentDisplay, quarterTurnOrZero(number(value)));
        return true;
    }
    return false;
}

bool PivotVM::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    if (!m_pivot)
        return false;
    if (isMember(member, L"getinfo")) {
        if (arguments != L"supported")
            return false;
        // Answers a bare "1" or "0", not JSON.
        out = orientationListed() ? L"1" : L"0";
        return true;
    }
    if (isMember(member, L"rotate")) {
        // Unlike setData, the number is passed as given, without reduction to a quarter turn.
        m_pivot->rotate(kCurrentDisplay, number(arguments));
        return true;
    }
    return false;
}

} // namespace VMK
