#include "FileDialogRelay.h"

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>

namespace browser {
namespace {

// The relays of this thread: the hook's callback runs on the thread that set it.
thread_local std::vector<FileDialogRelay*> t_relays;

std::wstring windowText(HWND window)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring dialogText(HWND dialog, UINT message)
{
    const LRESULT needed = SendMessageW(dialog, message, 0, 0);
    if (needed <= 0)
        return {};
    std::wstring text(static_cast<size_t>(needed), L'\0');
    SendMessageW(dialog, message, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.size() - 1);
    return text;
}

// The control the person types the file name into: the classic dialog's edit, or the
// Explorer-style dialog's combo box of recent names (typing goes to the edit inside it, and its
// text is the combo box's); 0 for a dialog with neither.
int fileNameField(HWND dialog)
{
    for (const int id : {edt1, cmb13}) {
        const HWND field = GetDlgItem(dialog, id);
        if (field && (GetWindowLongW(field, GWL_STYLE) & WS_VISIBLE))
            return id;
    }
    return 0;
}

} // namespace

FileDialogRelay::FileDialogRelay(Listener shown, Listener closed)
    : m_shown(std::move(shown)), m_closed(std::move(closed))
{
    m_hook = SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE, nullptr, &FileDialogRelay::onEvent,
                             GetCurrentProcessId(), GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    t_relays.push_back(this);
}

FileDialogRelay::~FileDialogRelay()
{
    std::erase(t_relays, this);
    if (m_hook)
        UnhookWinEvent(m_hook);
}

bool FileDialogRelay::isFileDialog(HWND window)
{
    WCHAR className[16] = {};
    return IsWindow(window) && GetClassNameW(window, className, 16) && std::wstring(className) == L"#32770" &&
           fileNameField(window) != 0 && GetDlgItem(window, IDOK);
}

void CALLBACK FileDialogRelay::onEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD)
{
    if (object != OBJID_WINDOW)
        return;
    for (FileDialogRelay* relay : std::vector<FileDialogRelay*>(t_relays)) {
        if (relay->m_hook != hook)
            continue;
        if (event == EVENT_OBJECT_SHOW && IsWindow(window) && !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
            relay->m_shown(window);
        else if (event == EVENT_OBJECT_HIDE || event == EVENT_OBJECT_DESTROY)
            relay->m_closed(window);
    }
}

std::vector<std::wstring> FileDialogRelay::describe(HWND dialog)
{
    return {windowText(dialog), dialogText(dialog, CDM_GETFOLDERPATH), dialogText(dialog, CDM_GETSPEC),
            windowText(GetDlgItem(dialog, cmb1))};
}

void FileDialogRelay::enter(HWND dialog, const std::optional<std::wstring>& name)
{
    if (name)
        SendMessageW(dialog, CDM_SETCONTROLTEXT, static_cast<WPARAM>(fileNameField(dialog)),
                     reinterpret_cast<LPARAM>(name->c_str()));
    SendMessageW(GetDlgItem(dialog, name ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
}

} // namespace browser
