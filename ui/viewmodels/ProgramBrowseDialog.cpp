#include "ProgramBrowseDialog.h"

#include "dialog/FileNameDialog.h"

#include <ComRef.h>
#include <ShellItems.h>

#include <commdlg.h>
#include <shlobj.h>

namespace VMK {
namespace {

constexpr wchar_t kProgramsFilter[] = L"Programs |*.exe||";
constexpr wchar_t kAllPrograms[] = L"*.exe";

std::wstring initialName()
{
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, folder)) || folder[0] == L'\0')
        return kAllPrograms;
    return std::wstring(folder) + L"\\" + kAllPrograms;
}

} // namespace

std::optional<std::wstring> askProgramToAdd(HWND owner)
{
    FileNameRequest request;
    request.owner = owner;
    request.filter = kProgramsFilter;
    request.initialName = initialName();
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    const std::optional<std::wstring> chosen = askFileName(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    ComRef<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.out())) || !desktop.get())
        return std::nullopt;
    std::wstring path = *chosen;
    PIDLIST_RELATIVE item = nullptr;
    if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, path.data(), nullptr, &item, nullptr)) || !item)
        return std::nullopt;
    std::wstring fileName;
    std::wstring target;
    if (ResolveShortcutTarget(reinterpret_cast<PCIDLIST_ABSOLUTE>(item), path, fileName, target) && !target.empty())
        path = target;
    ILFree(item);
    return path;
}

} // namespace VMK
