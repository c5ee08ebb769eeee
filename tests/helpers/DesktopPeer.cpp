// What a test on a real Windows (or Wine) does to the running program from outside, as the
// shell and other programs do: find its hidden window, post it a message, and ask the
// notification area whether its icon is there.
//
//   desktop_peer find <window class>                 prints the window's handle in decimal
//   desktop_peer post <window class> <message> <wParam>
//   desktop_peer icon <window handle> <icon id> <tip>
//       sets the icon's tip to the text it already has: the notification area accepts that
//       only while the icon exists, so the program's icon is left as it was
//   desktop_peer shown <window class>                prints how many top-level windows of the
//       class there are and how many of them are visible ("3 0")
//   desktop_peer --app=<address>                     the browser the program opens its page in:
//       writes its switch (UTF-8) to the file MONOVUE_BROWSER_RECORD names, whole or not at all
//
// Exit codes: 0 done (found, posted, the icon exists, counted), 1 wrong arguments, 2 no such
// window, 3 the post failed, 4 no such icon.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

ULONG_PTR number(const wchar_t* text)
{
    return static_cast<ULONG_PTR>(std::wcstoull(text, nullptr, 0));
}

int find(const wchar_t* windowClass)
{
    HWND window = FindWindowW(windowClass, nullptr);
    if (!window)
        return 2;
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)));
    return 0;
}

int post(const wchar_t* windowClass, const wchar_t* message, const wchar_t* wParam)
{
    HWND window = FindWindowW(windowClass, nullptr);
    if (!window)
        return 2;
    return PostMessageW(window, static_cast<UINT>(number(message)), number(wParam), 0) ? 0 : 3;
}

int icon(const wchar_t* window, const wchar_t* id, const wchar_t* tip)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = reinterpret_cast<HWND>(number(window));
    data.uID = static_cast<UINT>(number(id));
    data.uFlags = NIF_TIP;
    wcsncpy_s(data.szTip, tip, _TRUNCATE);
    return Shell_NotifyIconW(NIM_MODIFY, &data) ? 0 : 4;
}

struct ClassCount {
    const wchar_t* windowClass;
    int windows = 0;
    int visible = 0;
};

BOOL CALLBACK countWindow(HWND window, LPARAM context)
{
    auto* count = reinterpret_cast<ClassCount*>(context);
    wchar_t name[256] = {};
    if (GetClassNameW(window, name, 256) && std::wstring(name) == count->windowClass) {
        ++count->windows;
        if (IsWindowVisible(window))
            ++count->visible;
    }
    return TRUE;
}

int shown(const wchar_t* windowClass)
{
    ClassCount count{windowClass};
    EnumWindows(countWindow, reinterpret_cast<LPARAM>(&count));
    std::printf("%d %d\n", count.windows, count.visible);
    return 0;
}

} // namespace

int recordBrowser(const wchar_t* switches)
{
    wchar_t record[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"MONOVUE_BROWSER_RECORD", record, MAX_PATH) == 0)
        return 1;
    const std::wstring part = std::wstring(record) + L".part";
    const int size = WideCharToMultiByte(CP_UTF8, 0, switches, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, switches, -1, text.data(), size, nullptr, nullptr);
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    const bool whole = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size();
    CloseHandle(file);
    return whole && MoveFileExW(part.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (argc == 2 && command.rfind(L"--app=", 0) == 0)
        return recordBrowser(argv[1]);
    if (command == L"find" && argc == 3)
        return find(argv[2]);
    if (command == L"post" && argc == 5)
        return post(argv[2], argv[3], argv[4]);
    if (command == L"icon" && argc == 5)
        return icon(argv[2], argv[3], argv[4]);
    if (command == L"shown" && argc == 3)
        return shown(argv[2]);
    return 1;
}
