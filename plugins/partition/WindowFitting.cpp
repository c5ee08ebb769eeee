#include "WindowFitting.h"

#include "IDesktopPartition.h"
#include "LateBoundFunctions.h"
#include "PartitionDpi.h"
#include "WindowClassification.h"
#include "WindowsVersion.h"

#include <SystemInfo.h>

#include <uxtheme.h>

#include <cwchar>

namespace VMK {
namespace {

// With this feature bit a window keeps the zone's size unless it cannot be that small at all.
constexpr unsigned kIgnoreMinimumTrack = 0x4000;
constexpr LONG kSmallestTrack = 100;

// The themed frame of the "WINDOW" class: the frame's part and its normal state.
constexpr int kFramePart = 38;
constexpr int kFrameState = 1;
// The frame Windows 8 and the universal-application frame draw outside the visible window.
constexpr int kUniversalFrame = 10;
constexpr int kWindows8Frame = 7;

// The minimum track size is scaled for a DPI-unaware program: Windows scales its window, so its
// limits count in scaled pixels. A failed query counts as unaware, as the process may well be.
double minimumTrackScale(HWND window)
{
    if (!LateBoundFunctions::get().getProcessHandleFromHwnd)
        return 1.0;
    int awareness = 0;
    if (processDpiAwareness(window, awareness) == S_FALSE || awareness != 0)
        return 1.0;
    return dpiOfWindow(window) / 96.0;
}

// Shifts [low, high) back so that high is `limit`, when the span then still starts at or after
// `start`.
void shiftBack(LONG& low, LONG& high, LONG start, LONG limit)
{
    if (high <= limit || high - low > limit - start)
        return;
    low -= high - limit;
    high = limit;
}

bool isThemedFramePartlyTransparent(HWND window)
{
    using OpenThemeDataFunction = HTHEME(WINAPI*)(HWND, LPCWSTR);
    using CloseThemeDataFunction = HRESULT(WINAPI*)(HTHEME);
    using IsTransparentFunction = BOOL(WINAPI*)(HTHEME, int, int);
    const HMODULE uxtheme = LoadLibraryW(L"uxtheme.dll");
    if (!uxtheme)
        return false;
    const auto openTheme =
        reinterpret_cast<OpenThemeDataFunction>(reinterpret_cast<void*>(GetProcAddress(uxtheme, "OpenThemeData")));
    const auto closeTheme =
        reinterpret_cast<CloseThemeDataFunction>(reinterpret_cast<void*>(GetProcAddress(uxtheme, "CloseThemeData")));
    const auto isTransparent = reinterpret_cast<IsTransparentFunction>(
        reinterpret_cast<void*>(GetProcAddress(uxtheme, "IsThemeBackgroundPartiallyTransparent")));
    bool transparent = false;
    if (openTheme && closeTheme && isTransparent) {
        if (const HTHEME theme = openTheme(window, L"WINDOW")) {
            transparent = isTransparent(theme, kFramePart, kFrameState) != FALSE;
            closeTheme(theme);
        }
    }
    FreeLibrary(uxtheme);
    return transparent;
}

bool isInUniversalFrame(HWND window)
{
    for (HWND current = window; current; current = GetParent(current)) {
        wchar_t name[64] = {};
        if (GetClassNameW(current, name, 64) > 0 && std::wcscmp(name, L"ApplicationFrameWindow") == 0)
            return true;
    }
    return false;
}

void grow(RECT& target, int left, int right, int bottom)
{
    target.left -= left;
    target.right += right;
    target.bottom += bottom;
}

} // namespace

bool fitToWindowLimits(IDesktopPartition& partition, HWND window, RECT& target, const RECT& workArea)
{
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME)) {
        RECT current{};
        if (!GetWindowRect(window, &current))
            return false;
        target.right = target.left + (current.right - current.left);
        target.bottom = target.top + (current.bottom - current.top);
        return true;
    }
    // Another program's window may hang; the dispatcher must not hang with it.
    MINMAXINFO limits{};
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits),
                             SMTO_ABORTIFHUNG | SMTO_BLOCK, kSizeLimitsTimeoutMs, &ignored))
        return false;
    const LONG width = target.right - target.left;
    const LONG height = target.bottom - target.top;
    if ((partition.getFeatureFlags(0) & kIgnoreMinimumTrack) &&
        (width < limits.ptMinTrackSize.x || height < limits.ptMinTrackSize.y))
        limits.ptMinTrackSize = {kSmallestTrack, kSmallestTrack};
    const double scale = minimumTrackScale(window);
    const LONG minimumWidth = static_cast<LONG>(limits.ptMinTrackSize.x * scale);
    const LONG minimumHeight = static_cast<LONG>(limits.ptMinTrackSize.y * scale);
    if (width < minimumWidth)
        target.right = target.left + minimumWidth;
    else if (limits.ptMaxTrackSize.x > 0 && limits.ptMaxTrackSize.x < width)
        target.right = target.left + limits.ptMaxTrackSize.x;
    if (height < minimumHeight)
        target.bottom = target.top + minimumHeight;
    else if (limits.ptMaxTrackSize.y > 0 && limits.ptMaxTrackSize.y < height)
        target.bottom = target.top + limits.ptMaxTrackSize.y;
    shiftBack(target.left, target.right, workArea.left, workArea.right);
    shiftBack(target.top, target.bottom, workArea.top, workArea.bottom);
    return true;
}

InvisibleBorders invisibleBordersAt(UINT dpi, bool atRight, bool atBottom)
{
    const int plusRight = atRight ? 0 : 1;
    const int plusBottom = atBottom ? 0 : 1;
    const auto step = [dpi](UINT from, int perStep) {
        return static_cast<int>((dpi - from) / 96.0 * perStep + 0.5);
    };
    if (dpi >= 480)
        return {24, 24 + plusRight, 24};
    if (dpi >= 384) {
        const int b = step(384, 4);
        return {20 + b, 20 + b, 21 + b};
    }
    if (dpi >= 288) {
        const int b = step(288, 5);
        return {15 + b, 15 + b + plusRight, 16 + b};
    }
    if (dpi >= 192) {
        const int border = 12 + step(192, 3);
        return {border, border, border};
    }
    const int border = dpi >= 168 ? 10 : dpi >= 144 ? 9 : dpi >= 120 ? 8 : 7;
    return {border, border + plusRight, border + plusBottom};
}

void addInvisibleBorders(HWND window, RECT& target, const RECT& workArea)
{
    if (isWindows10OrLater()) {
        if (!(GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU))
            return;
        const InvisibleBorders borders =
            invisibleBordersAt(dpiOfWindow(window), target.right == workArea.right, target.bottom == workArea.bottom);
        grow(target, borders.left, borders.right, borders.bottom);
        return;
    }
    if (!IsWindowsVersionOrGreater(6, 0) || !isThemedFramePartlyTransparent(window))
        return;
    if (isInUniversalFrame(window)) {
        grow(target, kUniversalFrame, kUniversalFrame, kUniversalFrame);
        return;
    }
    // From Windows 8; these programs draw their own frame, without invisible borders.
    if (IsWindowsVersionOrGreater(6, 2) && !titleContainsAny(window, {L"Excel", L"Word", L"PowerPoint", L"Slack"}))
        grow(target, kWindows8Frame, kWindows8Frame, kWindows8Frame);
}

} // namespace VMK
