// GetOpenFileNameW and GetSaveFileNameW: the Open and Save As dialogs as a modal dialog window
// ("#32770") of the calling thread, with its own message loop there. Its controls: the folder
// (cmb2), the file types (cmb1), the file name (the classic dialog's edt1, or the Explorer-style
// dialog's combo box cmb13, as the machine shapes it), OK and Cancel; it also answers the
// CDM_* messages. The machine records each dialog (sim::FileDialogs) and gives it the answers
// a test scripted; an answer is entered as the user does it, into the file-name field and with
// a click on OK or Cancel, so scripted and hand-made answers pass the same checks.
#include "FileDialogPaths.h"
#include "window/WindowText.h"

#include <commdlg.h>
#include <dlgs.h>

#include <sim/FileDialogs.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace win32::dialogs {
namespace {

// CommDlgExtendedError's answer is the calling thread's, as each thread runs its own dialogs.
thread_local DWORD lastDialogError = 0;

const wchar_t* const kDialogClass = L"#32770";

sim::FileDialogs& machineDialogs()
{
    return sim::Machine::current().component<sim::FileDialogs>();
}

std::vector<sim::FileTypeFilter> filtersOf(LPCWSTR filter)
{
    std::vector<sim::FileTypeFilter> filters;
    if (!filter)
        return filters;
    while (*filter) {
        sim::FileTypeFilter entry;
        entry.description = filter;
        filter += entry.description.size() + 1;
        if (!*filter)
            break;
        entry.pattern = filter;
        filter += entry.pattern.size() + 1;
        filters.push_back(std::move(entry));
    }
    return filters;
}

std::wstring currentDirectory()
{
    std::vector<WCHAR> buffer(MAX_PATH);
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    return length && length < buffer.size() ? std::wstring(buffer.data(), length) : std::wstring();
}

// Copies `text` into a caller's buffer of `size` characters as the CDM_GET* messages do: the
// answer is the size the whole text needs, terminator included.
LRESULT answerText(const std::wstring& text, WPARAM size, LPARAM buffer)
{
    auto* target = reinterpret_cast<LPWSTR>(buffer);
    if (target && size > text.size())
        std::wmemcpy(target, text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size() + 1);
}

class FileDialog {
public:
    FileDialog(OPENFILENAMEW& ofn, bool save) : m_ofn(ofn), m_save(save) {}

    BOOL run()
    {
        if (!open())
            return fail(CDERR_DIALOGFAILURE);
        MSG message{};
        while (!m_ended) {
            if (std::exchange(m_wantsAnswer, false)) {
                if (std::optional<sim::FileDialogAnswer> answer = machineDialogs().takeAnswer()) {
                    enter(*answer);
                    continue;
                }
            }
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0) {
                // The program is quitting: the dialog ends as cancelled, and the loop outside
                // still gets its WM_QUIT.
                PostQuitMessage(static_cast<int>(message.wParam));
                finish(std::nullopt, FALSE, 0);
                break;
            }
            if (got < 0) {
                finish(std::nullopt, FALSE, CDERR_DIALOGFAILURE);
                break;
            }
            if (isDialogKey(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        close();
        lastDialogError = m_error;
        return m_result;
    }

private:
    bool open()
    {
        m_filters = filtersOf(m_ofn.lpstrFilter);
        std::wstring initial(m_ofn.lpstrFile, wcsnlen(m_ofn.lpstrFile, m_ofn.nMaxFile));
        std::wstring name = initial.substr(fileNameOffset(initial));
        m_folder = folderOf(initial);
        if (m_folder.empty() && m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir)
            m_folder = m_ofn.lpstrInitialDir;
        if (m_folder.empty())
            m_folder = currentDirectory();
        const std::wstring title =
            m_ofn.lpstrTitle && *m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_save ? L"Save As" : L"Open");
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | (m_ofn.Flags & OFN_ENABLESIZING ? WS_THICKFRAME : 0);
        m_window = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kDialogClass, title.c_str(), style,
                                   CW_USEDEFAULT, CW_USEDEFAULT, 600, 420, m_ofn.hwndOwner, nullptr, nullptr, nullptr);
        if (!m_window)
            return false;
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_base = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FileDialog::procedure)));
        const DWORD child = WS_CHILD | WS_VISIBLE;
        createControl(L"Static", m_folder, child, 12, 12, 570, 24, cmb2);
        if (machineDialogs().fileNameField() == sim::FileNameField::comboBox) {
            m_nameField = cmb13;
            createControl(L"ComboBox", L"", child | WS_TABSTOP, 12, 300, 570, 24, cmb13);
            SetDlgItemTextW(m_window, cmb13, name.c_str());
        } else {
            createControl(L"Edit", name, child | WS_TABSTOP, 12, 300, 570, 24, edt1);
        }
        createControl(L"Static", filterDescription(), child, 12, 332, 570, 24, cmb1);
        createControl(L"Button", m_save ? L"&Save" : L"&Open", child | WS_TABSTOP, 396, 366, 90, 28, IDOK);
        createControl(L"Button", L"Cancel", child | WS_TABSTOP, 492, 366, 90, 28, IDCANCEL);

        sim::FileDialogRecord record;
        record.window = reinterpret_cast<uintptr_t>(m_window);
        record.owner = reinterpret_cast<uintptr_t>(m_ofn.hwndOwner);
        record.save = m_save;
        record.title = title;
        record.filters = m_filters;
        record.filterIndex = m_ofn.nFilterIndex;
        record.flags = m_ofn.Flags;
        record.initialFolder = m_folder;
        record.initialName = name;
        record.defaultExtension = defaultExtension();
        machineDialogs().opened(std::move(record));

        ShowWindow(m_window, SW_SHOW);
        SetForegroundWindow(m_window);
        SetFocus(GetDlgItem(m_window, m_nameField));
        return true;
    }

    void createControl(LPCWSTR className, const std::wstring& text, DWORD style, int x, int y, int width, int height,
                       int id)
    {
        CreateWindowExW(0, className, text.c_str(), style, x, y, width, height, m_window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    std::wstring filterDescription() const
    {
        if (m_filters.empty())
            return {};
        const size_t index = m_ofn.nFilterIndex >= 1 && m_ofn.nFilterIndex <= m_filters.size() ? m_ofn.nFilterIndex - 1 : 0;
        return m_filters[index].description;
    }

    // Enter and Esc in the dialog are its OK and Cancel, as the dialog manager makes them.
    bool isDialogKey(const MSG& message)
    {
        if (message.message != WM_KEYDOWN || (message.hwnd != m_window && !IsChild(m_window, message.hwnd)))
            return false;
        if (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE)
            return false;
        click(message.wParam == VK_RETURN ? IDOK : IDCANCEL);
        return true;
    }

    void click(int button)
    {
        SendMessageW(GetDlgItem(m_window, button), BM_CLICK, 0, 0);
    }

    // A scripted answer, entered as the user enters one.
    void enter(const sim::FileDialogAnswer& answer)
    {
        if (answer.path)
            SetDlgItemTextW(m_window, m_nameField, answer.path->c_str());
        click(answer.path ? IDOK : IDCANCEL);
    }

    std::wstring fieldText(int id) const { return window::windowText(GetDlgItem(m_window, id)); }

    // The dialog refuses the answer with a message box and stays open for another.
    void refuse(const std::wstring& text, const std::wstring& caption, UINT type)
    {
        MessageBoxW(m_window, text.c_str(), caption.c_str(), type);
        m_wantsAnswer = true;
    }

    void confirm()
    {
        const std::wstring path = chosenPath(m_folder, fieldText(m_nameField), defaultExtension());
        if (path.empty()) {
            m_wantsAnswer = true;
            return;
        }
        if (isFolder(path)) {
            // A folder's name opens the folder, as in the dialog's list.
            m_folder = path;
            SetDlgItemTextW(m_window, cmb2, m_folder.c_str());
            SetDlgItemTextW(m_window, m_nameField, L"");
            m_wantsAnswer = true;
            return;
        }
        const std::wstring name = path.substr(fileNameOffset(path));
        const std::wstring folder = folderOf(path);
        if (!validFileName(name))
            return refuse(name + L"\nThe file name is not valid.", windowTitle(), MB_OK | MB_ICONWARNING);
        if ((m_ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !isFolder(folder))
            return refuse(folder + L"\nPath does not exist.\nCheck the path and try again.", windowTitle(),
                          MB_OK | MB_ICONWARNING);
        if ((m_ofn.Flags & OFN_FILEMUSTEXIST) && !isFile(path))
            return refuse(name + L"\nFile not found.\nCheck the file name and try again.", windowTitle(),
                          MB_OK | MB_ICONWARNING);
        if (m_save && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && isFile(path)) {
            const std::wstring question = name + L" already exists.\nDo you want to replace it?";
            if (MessageBoxW(m_window, question.c_str(), L"Confirm Save As",
                            MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
                m_wantsAnswer = true;
                return;
            }
        }
        accept(path);
    }

    std::wstring windowTitle() const { return window::windowText(m_window); }

    std::wstring defaultExtension() const { return m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : L""; }

    void accept(const std::wstring& path)
    {
        if (path.size() + 1 > m_ofn.nMaxFile) {
            // The first two bytes of the buffer tell the size the path needs, in characters.
            const WORD needed = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
            if (m_ofn.nMaxFile * sizeof(WCHAR) >= sizeof(WORD)) {
                m_ofn.lpstrFile[0] = L'\0';
                std::memcpy(m_ofn.lpstrFile, &needed, sizeof(needed));
            }
            return finish(std::nullopt, FALSE, FNERR_BUFFERTOOSMALL);
        }
        std::wmemcpy(m_ofn.lpstrFile, path.c_str(), path.size() + 1);
        m_ofn.nFileOffset = static_cast<WORD>(fileNameOffset(path));
        m_ofn.nFileExtension = static_cast<WORD>(extensionOffset(path));
        if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle > 0) {
            const std::wstring name = path.substr(m_ofn.nFileOffset);
            const size_t copied = std::min<size_t>(name.size(), m_ofn.nMaxFileTitle - 1);
            std::wmemcpy(m_ofn.lpstrFileTitle, name.c_str(), copied);
            m_ofn.lpstrFileTitle[copied] = L'\0';
        }
        const std::wstring extension = m_ofn.nFileExtension ? path.substr(m_ofn.nFileExtension) : std::wstring();
        if (m_ofn.lpstrDefExt && _wcsicmp(extension.c_str(), withoutDot(defaultExtension()).c_str()) != 0)
            m_ofn.Flags |= OFN_EXTENSIONDIFFERENT;
        else
            m_ofn.Flags &= ~DWORD{OFN_EXTENSIONDIFFERENT};
        finish(path, TRUE, 0);
    }

    void finish(std::optional<std::wstring> chosen, BOOL result, DWORD error)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_result = result;
        m_error = error;
        m_chosen = std::move(chosen);
    }

    void close()
    {
        if (!m_window)
            return;
        HWND window = std::exchange(m_window, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
        machineDialogs().closed(reinterpret_cast<uintptr_t>(window), m_chosen);
        if (m_ofn.hwndOwner && IsWindow(m_ofn.hwndOwner))
            SetForegroundWindow(m_ofn.hwndOwner);
    }

    BOOL fail(DWORD error)
    {
        close();
        lastDialogError = error;
        return FALSE;
    }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDOK) {
                confirm();
                return 0;
            }
            if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDCANCEL) {
                finish(std::nullopt, FALSE, 0);
                return 0;
            }
            break;
        case CDM_GETSPEC:
            return answerText(fieldText(m_nameField), wParam, lParam);
        case CDM_GETFOLDERPATH:
            return answerText(m_folder, wParam, lParam);
        case CDM_GETFILEPATH:
            return answerText(chosenPath(m_folder, fieldText(m_nameField), defaultExtension()), wParam, lParam);
        case CDM_SETCONTROLTEXT:
            SetDlgItemTextW(window, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
            return 0;
        default:
            break;
        }
        return CallWindowProcW(m_base, window, message, wParam, lParam);
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* dialog = reinterpret_cast<FileDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!dialog)
            return DefWindowProcW(window, message, wParam, lParam);
        return dialog->handle(window, message, wParam, lParam);
    }

    OPENFILENAMEW& m_ofn;
    const bool m_save;
    std::vector<sim::FileTypeFilter> m_filters;
    std::wstring m_folder;               // the folder the dialog shows
    HWND m_window = nullptr;
    int m_nameField = edt1;              // the control that holds the file name
    WNDPROC m_base = nullptr;            // the dialog class's procedure
    bool m_wantsAnswer = true;           // takes the next scripted answer
    bool m_ended = false;
    BOOL m_result = FALSE;
    DWORD m_error = 0;
    std::optional<std::wstring> m_chosen;
};

BOOL showFileDialog(LPOPENFILENAMEW ofn, bool save)
{
    if (!ofn) {
        lastDialogError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W) {
        lastDialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        lastDialogError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // The machine's dialogs take no hook procedures or templates of the program's. (With
    // OFN_ALLOWMULTISELECT the user still picks one file, which comes back as a plain path.)
    if (ofn->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) {
        lastDialogError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    FileDialog dialog(*ofn, save);
    return dialog.run();
}

} // namespace
} // namespace win32::dialogs

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn)
{
    return win32::dialogs::showFileDialog(ofn, false);
}

BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn)
{
    return win32::dialogs::showFileDialog(ofn, true);
}

DWORD WINAPI CommDlgExtendedError(void)
{
    return win32::dialogs::lastDialogError;
}
