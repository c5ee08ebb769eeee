// The tooltip control ("tooltips_class32"), a window class the system provides: it keeps its
// tools and active flag where tests read them (sim::Tooltips). The machine shows no tips.
#include "SystemClasses.h"
#include "WindowManager.h"

#include <commctrl.h>

#include <sim/Text.h>
#include <sim/Tooltips.h>

#include <cstddef>

namespace win32::window {
namespace {

// The sizes TOOLINFOW has had; a control accepts each.
constexpr UINT kToolInfoV1 = offsetof(TOOLINFOW, lParam);
// toolInfo accepts a cbSize equal to any of these three, each counting the structure up to the
// field it names, or all of it.
constexpr UINT kToolInfoV2 = offsetof(TOOLINFOW, lpReserved);
constexpr UINT kToolInfoV3 = sizeof(TOOLINFOW);

sim::Tooltips& tooltips()
{
    return sim::Machine::current().component<sim::Tooltips>();
}

// Returns the TOOLINFOW behind lParam, or null when lParam is null or its cbSize is none of the
// three accepted sizes, so the caller ignores the message.
const TOOLINFOW* toolInfo(LPARAM lParam)
{
    const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
    if (!info || (info->cbSize != kToolInfoV1 && info->cbSize != kToolInfoV2 && info->cbSize != kToolInfoV3))
        return nullptr;
    return info;
}

// Both a missing text and LPSTR_TEXTCALLBACKW store an empty string; a resource id is loaded from
// hinst into a 512-character buffer, and a failed load (length 0 or below) also gives an empty
// string.
std::wstring toolText(const TOOLINFOW& info)
{
    if (!info.lpszText || info.lpszText == LPSTR_TEXTCALLBACKW)
        return {};
    if (IS_INTRESOURCE(info.lpszText)) {
        WCHAR buffer[512];
        const int length = LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)),
                                       buffer, static_cast<int>(std::size(buffer)));
        return std::wstring(buffer, static_cast<size_t>(std::max(length, 0)));
    }
    return info.lpszText;
}

// Keeps the sim::Tooltips record in step with the window's life, created on WM_CREATE and dropped
// on WM_NCDESTROY; messages not handled here go to DefWindowProcW.
LRESULT CALLBACK tooltipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const uint32_t handle = handleValue(window);
    switch (message) {
    case WM_CREATE:
        tooltips().created(handle);
        return 0;
    case WM_NCDESTROY:
        tooltips().destroyed(handle);
        return 0;
    case TTM_ACTIVATE:
        tooltips().setActive(handle, wParam != FALSE);
        return 0;
    case TTM_ADDTOOLW: {
        const TOOLINFOW* info = toolInfo(lParam);
        // An unreadable TOOLINFOW adds no tool and answers FALSE.
        if (!info)
            return FALSE;
        sim::TooltipTool tool;
        tool.window = reinterpret_cast<uintptr_t>(info->hwnd);
        tool.id = info->uId;
        tool.rect = sim::Rect{info->rect.left, info->rect.top, info->rect.right, info->rect.bottom};
        tool.text = toolText(*info);
        tool.flags = info->uFlags;
        tooltips().addTool(handle, std::move(tool));
        return TRUE;
    }
    case TTM_DELTOOLW:
        // A tool is removed by its owner window and id pair; a bad TOOLINFOW is ignored, and the
        // message answers 0 either way.
        if (const TOOLINFOW* info = toolInfo(lParam))
            tooltips().removeTool(handle, reinterpret_cast<uintptr_t>(info->hwnd), info->uId);
        return 0;
    case TTM_GETTOOLCOUNT: {
        const auto control = tooltips().control(handle);
        // A handle with no record, as after WM_NCDESTROY, counts zero tools.
        return control ? static_cast<LRESULT>(control->tools.size()) : 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

bool registerTooltipClass(LPCWSTR name)
{
    // Only TOOLTIPS_CLASSW, matched without regard to case, belongs to this family; a null name or
    // an integer atom never does.
    if (!name || IS_INTRESOURCE(name) || !sim::equalsNoCase(name, TOOLTIPS_CLASSW))
        return false;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // CS_GLOBALCLASS lets any module of the process create windows of the class, not just the one
    // that registered it.
    windowClass.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_SAVEBITS;
    windowClass.lpfnWndProc = tooltipProcedure;
    windowClass.lpszClassName = TOOLTIPS_CLASSW;
    // A second thread racing here finds the class already registered; either way it exists.
    RegisterClassExW(&windowClass);
    return true;
}

} // namespace win32::window
