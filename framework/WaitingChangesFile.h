#pragma once
// The side file beside a store's file, "<file>.pending", that keeps the changes the file has not
// taken yet: XML in UTF-8, the root element "waitingChanges" with the attribute "version" "1",
// and in it one element per change in the order the person made them:
//   <put key="...">the record element, in the store's own form</put>
//   <remove key="..."/>
//   <clear/>
// Keys are the store's own texts. The file is written whole each time, replacing the one before.
#include "IChangeTarget.h"

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VMK {

// Added to the store's file name.
inline constexpr wchar_t kWaitingChangesSuffix[] = L".pending";

// One change as the side file keeps it.
struct WaitingChange {
    enum class Kind { Put, Remove, Clear };
    Kind kind = Kind::Clear;
    std::wstring key;                                 // Put and Remove
    std::shared_ptr<const pugi::xml_document> record; // Put: the record, the document's element
};

// A side file of the form an earlier version of the program wrote: true when `side` is one, its
// changes then made on `into` in their order; false for any other document.
using OlderWaitingForm = std::function<bool(const pugi::xml_document& side, IChangeTarget& into)>;

enum class WaitingChangesRead {
    Missing,    // no side file
    Taken,      // its changes were made on `into`
    SetAside,   // it could not be used and was moved to "<side>.bad" (or could not be, logged)
    Unreadable, // it is there but cannot be read now (another program holds it): left as it is
};

// Makes the side file's changes on `into`, in order. A side file that is no XML, far larger or
// deeper than any the program writes, has a document type declaration, or is of neither this form
// nor `olderForm` (may be empty) is set aside as "<side>.bad", so that the next write of the side
// file does not destroy what support may still read. Each outcome but Missing is logged under
// `owner`.
WaitingChangesRead readWaitingChanges(const wchar_t* owner, const std::wstring& side, const OlderWaitingForm& olderForm,
                                      IChangeTarget& into);

// Writes the changes as the side file, replacing it whole; false, with GetLastError() telling
// why, when it could not be (a failed write leaves the side file before it whole).
[[nodiscard]] bool writeWaitingChanges(const std::wstring& side, const std::vector<WaitingChange>& changes);

} // namespace VMK
