#include "DPEditToolbar.h"

#include "DPEditorWindow.h"
#include "IDPCustimization.h"
#include "ZoneGeometry.h"

#include <ResourceString.h>

namespace VMK {

namespace {

struct ButtonSpec {
    const wchar_t* imageBase;
    WPARAM command;
    bool disabledByFlag; // not offered on a screen whose flags forbid editing lines
    LONG left;
    LONG right;
};

constexpr ButtonSpec kButtonSpecs[DPEditToolbar::kButtons] = {
    {L"dp_btn_remove", DPEditorWindow::kRemoveSelectedLine, true, 109, 139},
    {L"dp_btn_undo", DPEditorWindow::kUndo, false, 74, 104},
    {L"dp_btn_save", DPEditorWindow::kSave, false, 5, 35},
    {L"dp_btn_exit", DPEditorWindow::kExitWithoutSaving, false, 179, 209},
    {L"dp_btn_eraseall", DPEditorWindow::kEraseAll, true, 144, 174},
};

const ButtonSpec* specOf(int button)
{
    return button >= 1 && button <= DPEditToolbar::kButtons ? &kButtonSpecs[button - 1] : nullptr;
}

// "" below 144 DPI, "_150" up to 191, "_200" from 192 on.
const wchar_t* dpiSuffix(int dpi)
{
    if (dpi >= 192)
        return L"_200";
    if (dpi >= 144)
        return L"_150";
    return L"";
}

} // namespace

DPToolbarMetrics& DPEditToolbar::metrics()
{
    static DPToolbarMetrics shared;
    return shared;
}

void DPEditToolbar::setup(IDPCustimization* customisation)
{
    m_buttons.clear();
    if (customisation) {
        customisation->setupToolbar(m_screen, this);
    } else {
        const DPToolbarMetrics& sizes = metrics();
        for (int number = 1; number <= kButtons; ++number) {
            const ButtonSpec& spec = *specOf(number);
            setButton(number, RECT{spec.left, sizes.buttonTop, spec.right, sizes.buttonTop + sizes.buttonSize});
        }
    }
    relayout();
}

void DPEditToolbar::relayout()
{
    m_width = metrics().width;
    m_height = metrics().height;
}

bool DPEditToolbar::button(int number, RECT& rect) const
{
    const auto found = m_buttons.find(number);
    if (found == m_buttons.end())
        return false;
    rect = found->second;
    return true;
}

int DPEditToolbar::hitButton(POINT point) const
{
    for (const auto& [number, rect] : m_buttons) {
        if (pointInRect(rect, point))
            return number;
    }
    return 0;
}

WPARAM DPEditToolbar::commandOf(int button, unsigned screenFlags)
{
    const ButtonSpec* spec = specOf(button);
    if (!spec || (spec->disabledByFlag && (screenFlags & kNoLineEditingFlag)))
        return 0;
    return spec->command;
}

std::wstring DPEditToolbar::backgroundImage(int dpi)
{
    return std::wstring(L"dp_background") + dpiSuffix(dpi) + L".png";
}

std::wstring DPEditToolbar::buttonImage(int button, DPButtonState state, int dpi)
{
    const ButtonSpec* spec = specOf(button);
    if (!spec)
        return {};
    const wchar_t* stateName = L"_off";
    if (state == DPButtonState::Down)
        stateName = L"_down";
    else if (state == DPButtonState::Over || state == DPButtonState::Disabled)
        stateName = L"_over"; // there is no file of its own for a disabled button
    return std::wstring(spec->imageBase) + stateName + dpiSuffix(dpi) + L".png";
}

std::wstring DPEditToolbar::tooltipText(int button)
{
    switch (button) {
    case 1:
        return L"Click to select and highlight the line. Then click the Trash Can to remove.";
    case 2:
        return LoadResString(166, L"Click to Undo the last action");
    case 3:
        return LoadResString(167, L"Click to Save the Customized setting");
    case 4:
        return LoadResString(168, L"Click to Exit edit mode without saving");
    case 5:
        return L"Erase all partitions";
    default:
        return {};
    }
}

} // namespace VMK
