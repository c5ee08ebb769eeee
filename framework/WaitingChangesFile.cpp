/*
 * Reads and writes the side file with pugixml. writeWaitingChanges turns each change into a put,
 * remove or clear element under a versioned root. readWaitingChanges loads the file and makes its
 * elements, in order, on a change target, or passes a document of another form to the caller's
 * older-form reader. Whatever it can use neither way is set aside.
 */
#include "WaitingChangesFile.h"

#include "DebugPrint.h"
#include "Utf8Text.h"
#include "XmlFile.h"

#include <cstring>

namespace VMK {
namespace {

constexpr const char* kRoot = "waitingChanges";
constexpr const char* kVersion = "1";

bool isOwnForm(const pugi::xml_document& document)
{
    const pugi::xml_node root = document.document_element();
    // Both must match exactly; a missing version attribute gives an empty value and so fails.
    return std::strcmp(root.name(), kRoot) == 0 && std::strcmp(root.attribute("version").value(), kVersion) == 0;
}

// The changes of a side file of this form. A change without its key, or a put without its record,
// is no change the program wrote: it is skipped, and counted.
size_t takeOwnForm(const pugi::xml_document& document, IChangeTarget& into)
{
    size_t skipped = 0;
    // Only element children are changes; text or comments between them are passed over and not
    // counted.
    for (const pugi::xml_node& change : document.document_element().children()) {
        if (change.type() != pugi::node_element)
            continue;
        const std::string kind = change.name();
        const pugi::xml_attribute key = change.attribute("key");
        // The record is the put's first element child, whatever its name.
        const pugi::xml_node record =
            change.find_child([](const pugi::xml_node& node) { return node.type() == pugi::node_element; });
        // A clear needs no key, and one with a key still clears.
        if (kind == "clear")
            into.clear();
        else if (kind == "remove" && key)
            into.remove(fromUtf8(key.value()));
        else if (kind == "put" && key && record)
            into.put(fromUtf8(key.value()), record);
        else
            ++skipped;
    }
    return skipped;
}

} // namespace

WaitingChangesRead readWaitingChanges(const wchar_t* owner, const std::wstring& side, const OlderWaitingForm& olderForm,
                                      IChangeTarget& into)
{
    pugi::xml_document document;
    switch (loadXmlFile(side, document)) {
    case XmlFileLoad::Missing:
        return WaitingChangesRead::Missing;
    case XmlFileLoad::Unreadable:
        DebugPrint(L"%ls: %ls cannot be read; the changes it keeps are left in it\n", owner, side.c_str());
        return WaitingChangesRead::Unreadable;
    // A malformed document is set aside below, as is a loaded one of neither form.
    case XmlFileLoad::Malformed:
        break;
    case XmlFileLoad::Loaded:
        if (isOwnForm(document)) {
            // Entries it could not use are logged, but the side file still counts as taken.
            if (const size_t skipped = takeOwnForm(document, into))
                DebugPrint(L"%ls: %u entries of %ls are no change it knows; they were skipped\n", owner,
                           static_cast<unsigned>(skipped), side.c_str());
            DebugPrint(L"%ls: the changes kept in %ls are made on the file as read\n", owner, side.c_str());
            return WaitingChangesRead::Taken;
        }
        // An empty olderForm is never called.
        if (olderForm && olderForm(document, into)) {
            DebugPrint(L"%ls: the changes kept in %ls by an earlier version are made on the file as read\n", owner,
                       side.c_str());
            return WaitingChangesRead::Taken;
        }
        break;
    }
    setXmlFileAside(owner, side);
    return WaitingChangesRead::SetAside;
}

bool writeWaitingChanges(const std::wstring& side, const std::vector<WaitingChange>& changes)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kRoot);
    root.append_attribute("version") = kVersion;
    for (const WaitingChange& change : changes) {
        switch (change.kind) {
        case WaitingChange::Kind::Put: {
            pugi::xml_node put = root.append_child("put");
            put.append_attribute("key") = toUtf8(change.key).c_str();
            // A put without a record is written with no child, which a later read skips and
            // counts.
            if (change.record)
                put.append_copy(change.record->document_element());
            break;
        }
        case WaitingChange::Kind::Remove:
            root.append_child("remove").append_attribute("key") = toUtf8(change.key).c_str();
            break;
        case WaitingChange::Kind::Clear:
            root.append_child("clear");
            break;
        }
    }
    return saveXmlFile(document, side);
}

} // namespace VMK
