#include "ProfileFiles.h"

#include "dialog/FileNameDialog.h"
#include "profiles/ColorProfile.h"

#include <DebugPrint.h>

#include <commdlg.h>

namespace VMK {
namespace {

// Room the file-name field has, in characters.
constexpr size_t kNameBufferLength = 400;

FileNameRequest profileFileRequest(HWND owner)
{
    FileNameRequest request;
    request.owner = owner;
    request.filter = L"profile|*.profile||";
    request.initialFolder = userDocumentsFolder();
    request.nameBufferLength = kNameBufferLength;
    return request;
}

ProfileFileOutcome outcomeOf(const std::optional<std::wstring>& path, bool succeeded)
{
    using Result = ProfileFileOutcome::Result;
    if (!path)
        return {};
    return {succeeded ? Result::done : Result::failed, *path};
}

} // namespace

ProfileFileOutcome ImportProfileFile(HWND owner)
{
    FileNameRequest request = profileFileRequest(owner);
    request.title = L"Select Profile to Import";
    request.flags = OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    const std::optional<std::wstring> path = askFileName(request);
    ColorProfile profile;
    size_t skipped = 0;
    ProfileFileOutcome outcome = outcomeOf(path, path && profile.importFile(*path, &skipped));
    outcome.skipped = skipped;
    if (skipped)
        DebugPrint(L"Imported %s and skipped %u profiles beyond the first %u of a file or the %u a mode keeps\n",
                   path->c_str(), static_cast<unsigned>(skipped),
                   static_cast<unsigned>(ColorProfile::kMaxImportedProfiles),
                   static_cast<unsigned>(ColorProfile::kMostProfilesPerMode));
    return outcome;
}

ProfileFileOutcome ExportProfileFile(HWND owner, int32_t mode, const std::wstring& names)
{
    FileNameRequest request = profileFileRequest(owner);
    request.save = true;
    request.title = L"Specify Profile to Export";
    request.defaultExtension = L"profile";
    // A file of that name may be anything of the user's: it is replaced only once they said so.
    request.flags = OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    const std::optional<std::wstring> path = askFileName(request);
    ColorProfile profile;
    return outcomeOf(path, path && profile.exportFile(mode, *path, names));
}

} // namespace VMK
