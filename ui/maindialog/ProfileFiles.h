#pragma once
// The main dialog's import and export of older colour profiles: the user picks the file in the
// common Open or Save As dialog, which starts in the documents folder and lists ".profile"
// files. Main thread.
#include "profiles/ColorProfile.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace VMK {

struct ProfileFileOutcome {
    // An import of a file read as XML that took no profile ends in `nothing`.
    enum class Result { cancelled, done, failed, nothing };
    Result result = Result::cancelled;
    std::wstring path; // the file the user chose; empty when cancelled
    ColorProfile::ImportCounts counts; // what an import took and left out
};

// Imports the profiles of the chosen file, at most ColorProfile::kMaxImportedProfiles of them and
// each while its mode has room.
// A missing, unreadable or unparsable file fails and changes no profile; an XML file of which no
// profile was taken (another kind of file, full modes, a store that takes no change) ends in
// nothing.
ProfileFileOutcome ImportProfileFile(HWND owner);
// Writes the profiles of `mode` named in the comma-separated `names` to the chosen file; the
// dialog asks before an existing file is replaced. Fails when the file cannot be written,
// leaving an earlier file of that name as it was.
ProfileFileOutcome ExportProfileFile(HWND owner, int32_t mode, const std::wstring& names);

} // namespace VMK
