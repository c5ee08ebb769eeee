#pragma once
// Reading the file of a store that is saved over whole (a list, presets, cookies): the file is
// the person's, so it is never saved over unless it could be read first. A file that is no XML,
// or not of the store's kind, is kept aside as "<file>.bad" and then counts as absent, as a
// missing one does; one that exists but cannot be read now (another program holds it without
// sharing, a backup or a virus scanner looks at it) is left as it is and counts as held: the
// store keeps its changes in memory and reads the file again at its next save.
#include <pugixml.hpp>

#include <string>

namespace VMK {

enum class StoreFileRead {
    Read,   // the document is the store's own
    Absent, // missing, or kept aside: nothing of the person's is lost by a save
    Held,   // there, but could not be read (or kept aside): a save would lose what it holds
};

// `isOwnKind` tells a document of the store's own kind (null: any document is, one holding only
// a declaration too). Each outcome but Read and a missing file is logged under `owner`.
StoreFileRead readStoreFile(const wchar_t* owner, const std::wstring& path, pugi::xml_document& document,
                            bool (*isOwnKind)(const pugi::xml_document&) = nullptr);

} // namespace VMK
