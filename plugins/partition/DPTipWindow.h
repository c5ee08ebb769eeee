#pragma once
// The editor's short instruction and warning tip: a plain topmost window next to the cursor that
// hides itself after ten seconds or on a click.
// Threads: one process-wide tip, driven by the editor windows' message handling; its window
// belongs to the thread of the first showTip and every call is made there.
#include <windows.h>

#include <string>
#include <vector>

namespace VMK {

class DPTipWindow {
public:
    static constexpr const wchar_t* kClassName = L"DP_MSG_WND_CLASS";
    static constexpr UINT_PTR kHideTimer = 1;
    static constexpr UINT kHideAfterMs = 10000;

    static DPTipWindow& process();

    // Shows `text` (nothing for an empty one) next to the cursor, flipped away from the owner
    // window's right or bottom edge when it does not fit there. The title names the window only.
    void showTip(HWND owner, const wchar_t* title, const wchar_t* text);
    void hideTip();
    void clearTipText();

    HWND window() const { return m_window; }
    const std::vector<std::wstring>& lines() const { return m_lines; }

private:
    DPTipWindow() = default;
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool ensureWindow(const wchar_t* title);
    int lineHeight(HDC dc) const;
    void paint(HWND window) const;

    HWND m_window = nullptr;
    std::vector<std::wstring> m_lines;
};

} // namespace VMK
