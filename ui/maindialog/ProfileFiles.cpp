/*
 * Builds the common file-name request that import and export share: a profile filter, the user's
 * documents folder and a 400-character name field. Each path then asks the user for a path, hands
 * it to a ColorProfile import or export, and folds the dialog's answer and the profile call's
 * result into a ProfileFileOutcome. A cancelled dialog gives the default outcome: cancelled, an
 * empty path and empty counts.
 */
#include "ProfileFiles.h"

#include "dialog/FileNameDialog.h"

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
    // No path means the user cancelled; the default outcome already says so.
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
    ColorProfile::ImportCounts counts;
    // importFile runs only when a path was chosen, through the && short-circuit; the counts stay
    // at their defaults otherwise.
    ProfileFileOutcome outcome = outcomeOf(path, path && profile.importFile(*path, &counts));
    outcome.counts = counts;
    // A file read successfully that yielded no saved profile becomes `nothing`, e.g. counts of 0
    // saved and 3 skipped.
    if (outcome.result == ProfileFileOutcome::Result::done && counts.saved == 0)
        outcome.result = ProfileFileOutcome::Result::nothing;
    if (counts.skipped || counts.refused)
        DebugPrint(L"Imported %u profiles of %s; skipped %u beyond the first %u of a file or the %u a mode keeps, and "
                   L"%u the settings did not take\n",
                   static_cast<unsigned>(counts.saved), path->c_str(), static_cast<unsigned>(counts.skipped),
                   static_cast<unsigned>(ColorProfile::kMaxImportedProfiles),
                   static_cast<unsigned>(ColorProfile::kMostProfilesPerMode), static_cast<unsigned>(counts.refused));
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
    // exportFile runs only when a path was chosen; on cancel the outcome is cancelled.
    return outcomeOf(path, path && profile.exportFile(mode, *path, names));
}

} // namespace VMK
