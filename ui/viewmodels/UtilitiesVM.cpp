#include "UtilitiesVM.h"

#include "JsonHelper.h"

#include <IPlugin.h>
#include <IProduct.h>
#include <ISystemUtilities.h>
#include <ValueCheck.h>

namespace VMK {
namespace {

// A slider of the mouse page: its member, the name of its answer (the wheel's is spelled as the
// pages expect it), its getter and setter, and the least value and the step that the setting
// keeps on the pages' scale of 100. Windows keeps the pointer speed in 20 steps (1 to 20): a
// step of 1 on the page came back as the step it was rounded to, so the keyboard could never
// move it, and 1 to 4 would ask Windows for a speed of 0.
struct Slider {
    const wchar_t* member;
    const wchar_t* jsonName;
    bool (ISystemUtilities::*get)(int*);
    bool (ISystemUtilities::*set)(int);
    int least;
    int step;
};

constexpr Slider kSliders[] = {
    {L"pointer", L"mouse.pointer", &ISystemUtilities::getMouseSpeed, &ISystemUtilities::setMouseSpeed, 5, 5},
    {L"double", L"mouse.double", &ISystemUtilities::getDoubleClickSpeed, &ISystemUtilities::setDoubleClickSpeed, 1,
     1},
    {L"vertical", L"mouse.veritical", &ISystemUtilities::getWheelLines, &ISystemUtilities::setWheelLines, 1, 1},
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
        json.addInt(L"min", slider.least);
        json.addInt(L"max", kSliderMost);
        json.addInt(L"step", slider.step);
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
    for (const Slider& slider : kSliders) {
        if (member != slider.member)
            continue;
        const ValueCheck check = checkValueInRange(value, slider.least, kSliderMost);
        if (!check.accepted) {
            tellRefused(std::wstring(L"mouse.") + slider.member, value, check.reason);
            return false;
        }
        if (m_utilities)
            (m_utilities->*slider.set)(check.value);
        return true;
    }
    for (const Program& program : kPrograms) {
        if (member != program.member)
            continue;
        // Only 1 switches a program on.
        if (m_utilities)
            (m_utilities->*program.set)(wholeNumber(value) == 1);
        return true;
    }
    return false;
}

} // namespace VMK
