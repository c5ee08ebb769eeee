#include "DPTipWindow.h"

#include "PartitionWindowClass.h"
#include "TipText.h"

#include <algorithm>

namespace VMK {

DPTipWindow& DPTipWindow::process()
{
    static DPTipWindow tip;
    return tip;
}

bool DPTipWindow::ensureWindow(const wchar_t* title)
{
    if (m_window && IsWindow(m_window))
        return true;
    PartitionClassLook look;
    look.cursor = LoadCursorW(nullptr, IDC_ARROW);
    look.background = systemColourBackground(COLOR_3DLIGHT);
    if (!registerPartitionClass(GetModuleHandleW(nullptr), kClassName, &DPTipWindow::procedure, look))
        return false;
    m_window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, title ? title : L"",
                               WS_POPUP | WS_BORDER, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return m_window != nullptr;
}

int DPTipWindow::lineHeight(HDC dc) const
{
    SIZE first{};
    if (!m_lines.empty())
        GetTextExtentPointW(dc, m_lines.front().c_str(), static_cast<int>(m_lines.front().size()), &first);
    return first.cy;
}

void DPTipWindow::showTip(HWND owner, const wchar_t* title, const wchar_t* text)
{
    if (!text || !*text || !ensureWindow(title))
        return;
    m_lines = splitTipText(text);

    SIZE size{0, 0};
    if (HDC dc = GetDC(m_window)) {
        for (const std::wstring& line : m_lines) {
            SIZE extent{};
            GetTextExtentPointW(dc, line.c_str(), static_cast<int>(line.size()), &extent);
            size.cx = std::max(size.cx, extent.cx);
        }
        size.cy = static_cast<LONG>(m_lines.size()) * lineHeight(dc);
        ReleaseDC(m_window, dc);
    }
    size.cx += 20;
    size.cy += 20;

    POINT cursor{};
    GetCursorPos(&cursor);
    RECT ownerRect{};
    const bool hasOwner = owner && GetWindowRect(owner, &ownerRect);
    const POINT at = placeTip(cursor, size, hasOwner ? &ownerRect : nullptr);
    SetWindowPos(m_window, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_SHOWWINDOW);
    InvalidateRect(m_window, nullptr, TRUE);
    SetTimer(m_window, kHideTimer, kHideAfterMs, nullptr);
}

void DPTipWindow::hideTip()
{
    if (m_window)
        ShowWindow(m_window, SW_HIDE);
}

void DPTipWindow::clearTipText()
{
    // The first line emptied is what the painting sees as no text.
    if (!m_lines.empty())
        m_lines.front().clear();
}

void DPTipWindow::paint(HWND window) const
{
    PAINTSTRUCT paintStruct{};
    HDC dc = BeginPaint(window, &paintStruct);
    if (dc) {
        SetBkMode(dc, TRANSPARENT);
        const int height = lineHeight(dc);
        for (size_t i = 0; i < m_lines.size(); ++i)
            TextOutW(dc, 10, 10 + static_cast<int>(i) * height, m_lines[i].c_str(), static_cast<int>(m_lines[i].size()));
    }
    EndPaint(window, &paintStruct);
}

LRESULT CALLBACK DPTipWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        process().paint(window);
        return 0;
    case WM_TIMER:
        if (wParam != kHideTimer)
            return 0;
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        KillTimer(window, kHideTimer);
        ShowWindow(window, SW_HIDE);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace VMK
