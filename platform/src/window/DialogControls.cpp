// The dialog class ("#32770") and the plain controls dialogs the system shows are made of:
// "Edit" (one line of text the user types into), "Button" (a click tells the parent with
// WM_COMMAND and BN_CLICKED), "Static" (a text) and "ComboBox" (its drop-down form: an edit
// inside, whose text is the combo box's). They keep their text as their window title, where
// GetWindowText and the desktop read it.
#include "SystemClasses.h"
#include "WindowText.h"

#include <sim/Text.h>

#include <string>

namespace win32::window {
namespace {

const wchar_t* const kDialogClass = L"#32770";
const wchar_t* const kEditClass = L"Edit";
const wchar_t* const kButtonClass = L"Button";
const wchar_t* const kStaticClass = L"Static";
const wchar_t* const kComboBoxClass = L"ComboBox";
// The edit inside a combo box, as the system numbers it.
constexpr int kComboBoxEditId = 1001;

LRESULT CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closing a dialog is its Cancel, as DefDlgProc makes it.
    if (message == WM_CLOSE) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_CHAR)
        return DefWindowProcW(window, message, wParam, lParam);
    std::wstring text = windowText(window);
    if (wParam == VK_BACK) {
        if (!text.empty())
            text.pop_back();
    } else if (wParam >= L' ' && wParam != 0x7F) {
        text.push_back(static_cast<wchar_t>(wParam));
    } else {
        return 0;
    }
    SetWindowTextW(window, text.c_str());
    return 0;
}

LRESULT CALLBACK buttonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BM_CLICK || message == WM_LBUTTONUP) {
        if (HWND parent = GetParent(window))
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                         reinterpret_cast<LPARAM>(window));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK comboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        RECT client{};
        GetClientRect(window, &client);
        const HWND edit = CreateWindowExW(0, kEditClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, client.right,
                                          client.bottom, window,
                                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboBoxEditId)), nullptr,
                                          nullptr);
        return edit ? 0 : -1;
    }
    case WM_SETFOCUS:
        // The person types into the edit.
        if (HWND edit = GetDlgItem(window, kComboBoxEditId))
            SetFocus(edit);
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (HWND edit = GetDlgItem(window, kComboBoxEditId))
            return SendMessageW(edit, message, wParam, lParam);
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool registerClass(LPCWSTR name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_GLOBALCLASS | CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    // A second thread racing here finds the class already registered; either way it exists.
    RegisterClassExW(&windowClass);
    return true;
}

} // namespace

bool registerDialogClass(LPCWSTR name)
{
    if (sim::equalsNoCase(name, kDialogClass))
        return registerClass(kDialogClass, dialogProcedure);
    if (sim::equalsNoCase(name, kEditClass))
        return registerClass(kEditClass, editProcedure);
    if (sim::equalsNoCase(name, kButtonClass))
        return registerClass(kButtonClass, buttonProcedure);
    if (sim::equalsNoCase(name, kStaticClass))
        return registerClass(kStaticClass, DefWindowProcW);
    if (sim::equalsNoCase(name, kComboBoxClass))
        return registerClass(kComboBoxClass, comboBoxProcedure);
    return false;
}

} // namespace win32::window
