#include "InstalledPages.h"

#include "presenter/CurrentProduct.h"

#include <DebugPrint.h>

#include <windows.h>

namespace VMK {
namespace {

struct PageFolder {
    std::wstring path;     // the "ui" folder
    bool namedByAppPath;   // else the program's own folder's
};

PageFolder locatePages()
{
    PageFolder folder;
    IStorage* storage = currentStorage();
    folder.namedByAppPath =
        storage && storage->getString(IStorage::kMachineScope, L"AppPath", folder.path) && !folder.path.empty();
    if (!folder.namedByAppPath) {
        wchar_t program[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
        folder.path.assign(program, length);
        folder.path = folder.path.substr(0, folder.path.find_last_of(L'\\'));
    }
    while (!folder.path.empty() && folder.path.back() == L'\\')
        folder.path.pop_back();
    folder.path += L"\\ui";
    return folder;
}

// The file's error when it cannot be opened for reading; ERROR_SUCCESS when it can.
DWORD readError(const std::wstring& file)
{
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(handle);
    return ERROR_SUCCESS;
}

bool checkPage(const std::wstring& page, bool tellUser)
{
    const PageFolder folder = locatePages();
    const std::wstring html = folder.path + L"\\html";
    const DWORD error = readError(html + L"\\" + page);
    if (error == ERROR_SUCCESS)
        return true;
    const std::wstring installation = folder.path.substr(0, folder.path.size() - 3); // without "\ui"
    const std::wstring why = folder.namedByAppPath
                                 ? L"the machine's setting \"AppPath\" names " + installation
                                 : L"it is the folder of Monovue.exe (the machine's setting \"AppPath\" names none)";
    DebugPrint(L"[InstalledPages] %s cannot be read from %s (error %lu); looked there because %s\n", page.c_str(),
               html.c_str(), static_cast<unsigned long>(error), why.c_str());
    if (tellUser) {
        const std::wstring where = folder.namedByAppPath ? L"in " + installation
                                                         : L"beside Monovue.exe and its language libraries";
        const std::wstring text = L"TAVO Monovue cannot show its window: its page " + page +
                                  L" cannot be read from the folder\n\n" + html +
                                  L"\n\nTAVO Monovue looks there because " + why +
                                  L".\n\nThe \"ui\" folder that comes with TAVO Monovue belongs " + where +
                                  L": copy it there, or install TAVO Monovue again.";
        // The box has no owner, and MB_SETFOREGROUND brings it forward, since no dialog exists yet
        // to own it.
        MessageBoxW(nullptr, text.c_str(), L"TAVO Monovue", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }
    return false;
}

} // namespace

std::wstring InstalledPageFolder()
{
    return locatePages().path;
}

bool InstalledPageReadable(const std::wstring& page)
{
    return checkPage(page, true);
}

bool InstalledPageReadableQuietly(const std::wstring& page)
{
    return checkPage(page, false);
}

} // namespace VMK
