#include "UtilitiesVM.h"

#include "JsonHelper.h"

#include <IPlugin.h>
#include <IProduct.h>
#include <ISystemUtilities.h>

#include <cwchar>

namespace VMK {
namespace {

// A slider of the mouse page: its member, the name of its answer (the wheel's is spelled as the
// pages expect it) and its getter and setter.
struct Slider {
    const wchar_t* member;
    const wchar_t* jsonName;
    bool (ISystemUtilities::*get)(int*);
    bool (ISystemUtilities::*set)(int);
};

constexpr Slider kSliders[] = {
    {L"pointer", L"mouse.pointer", &ISystemUtilities::getMouseSpeed, &ISystemUtilities::setMouseSpeed},
    {L"double", L"mouse.double", &ISystemUtilities::getDoubleClickSpeed, &ISystemUtilities::setDoubleClickSpeed},
    {L"vertical", L"mouse.veritical", &ISystemUtilities::getWheelLines, &ISystemUtilities::setWheelLines},
};

struct Program {
    const wchar_t* member;
    const wchar_t* jsonName;
    bool (ISystemUtilities::*isRunning)(bool*);
    bool (ISystemUtilities::*set)(bool);
};

constexpr Program kPrograms[] = {
    {L"oskeyboard", L"utilities.oskeyboard", &ISystemUtilities::isOnScreenKeyboardRunning,
     &ISystemUtilities::setOnScreenKeyboard},
    {L"magnifier", L"utilities.magnifier", &ISystemUtilities::isMagnifierRunning, &ISystemUtilities::setMagnifier},
};

constexpr int kSliderLeast = 1;
constexpr int kSliderMost = 100;

} // namespace

void UtilitiesVM::init(IProduct* product)
{
    m_utilities = product ? dynamic_cast<ISystemUtilities*>(product->getPlugin(kSystemUtilitiesPluginId)) : nullptr;
}

bool UtilitiesVM::getData(std::wstring member, std::wstring& out)
{
    if (!m_utilities)
        return false;
    for (const Slider& slider : kSliders) {
        if (member != slider.member)
            continue;
        int value = 0;
        (m_utilities->*slider.get)(&value);
        JsonHelper json(slider.jsonName);
        json.addInt(L"supported", 1);
        json.addInt(L"min", kSliderLeast);
        json.addInt(L"max", kSliderMost);
        json.addInt(L"value", value);
        return json.toString(out);
    }
    for (const Program& program : kPrograms) {
        if (member != program.member)
            continue;
        bool running = false;
        (m_utilities->*program.isRunning)(&running);
        JsonHelper json(program.jsonName);
        json.addInt(L"supported", 1);
        json.AddValue(L"value", running ? L"1" : L"0");
        return json.toString(out);
    }
    return false;
}

bool UtilitiesVM::setData(std::wstring member, const std::wstring& value)
{
    const int number = static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
    for (const Slider& slider : kSliders) {
        if (member != slider.member)
            continue;
        if (m_utilities)
            (m_utilities->*slider.set)(number);
        return true;
    }
    for (const Program& program : kPrograms) {
        if (member != program.member)
            continue;
        // Only 1 switches a program on.
        if (m_utilities)
            (m_utilities->*program.set)(number == 1);
        return true;
    }
    return false;
}

} // namespace VMK
