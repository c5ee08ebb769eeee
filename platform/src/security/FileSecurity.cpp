// The access lists of the machine's files and folders: a descriptor of its own where a program
// gave one (sim::FileSecurity keeps it), otherwise what the folder above hands down, as Windows
// works it out when an object is made; the disk's root and the user's profile start the chain.
#include "FileSecurity.h"

#include "Descriptors.h"
#include "files/Paths.h"
#include "kernel/LastError.h"

#include <aclapi.h>

#include <sim/FileSecurity.h>
#include <sim/SystemProfile.h>

#include <cstring>
#include <cwctype>

namespace win32::security {
namespace {

// FILE_GENERIC_READ | FILE_GENERIC_EXECUTE: what the Users group may do on the disk's root.
constexpr ACCESS_MASK kReadAndExecute = 0x001200A9;
// Inheritance to both files and subfolders. The default lists of the root and the profile give
// every entry these flags, so everything below them picks the entries up.
constexpr BYTE kToEverything = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// The machine's stored descriptors, keyed by full path. Only objects that were given a list of
// their own, or had one set later, have an entry.
sim::FileSecurity& store()
{
    return sim::Machine::current().component<sim::FileSecurity>();
}

// The host user's SID, as the store reports it. It owns new objects and the profile.
std::vector<BYTE> userSid()
{
    return store().userSid();
}

bool sameNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}

// What an object of `folder` kind inherits from its folder's entries.
std::vector<Ace> handedDown(const std::vector<Ace>& parent, bool folder)
{
    // Example: a parent entry with OI|CI gives a subfolder OI|CI|ID and a file ID alone. OI
    // without CI gives a subfolder OI|IO|ID, which it carries for its files. CI without OI gives a
    // file nothing.
    std::vector<Ace> inherited;
    for (const Ace& entry : parent) {
        Ace child = entry;
        if (folder && (entry.flags & CONTAINER_INHERIT_ACE)) {
            // Dropping IO makes the entry apply to the subfolder itself. The parent's ID goes here
            // and is added back below.
            child.flags = entry.flags & ~(INHERIT_ONLY_ACE | INHERITED_ACE);
            // NP stops the chain: the entry applies to this subfolder only, so its inherit flags
            // are removed and nothing passes further down.
            if (entry.flags & NO_PROPAGATE_INHERIT_ACE)
                child.flags &= ~(kToEverything | NO_PROPAGATE_INHERIT_ACE);
        } else if (folder && (entry.flags & OBJECT_INHERIT_ACE) && !(entry.flags & NO_PROPAGATE_INHERIT_ACE)) {
            // Passed on to the files below, not the folder itself.
            child.flags = OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE;
        } else if (!folder && (entry.flags & OBJECT_INHERIT_ACE)) {
            // A file cannot pass anything on, so it gets the entry with no inherit flags; only the
            // ID added below remains.
            child.flags = 0;
        } else {
            // An entry with no inherit flag for this kind of object is not handed down. Neither is
            // an OI|NP entry without CI that reaches a subfolder.
            continue;
        }
        child.flags |= INHERITED_ACE;
        inherited.push_back(std::move(child));
    }
    return inherited;
}

// The folder a full path lies in ("C:\" for "C:\a"); empty for a drive's root.
std::wstring parentOf(const std::wstring& path)
{
    // Three characters or fewer, as in "C:\", is a root with no folder above it.
    if (path.size() <= 3)
        return {};
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos)
        return {};
    // Keeps the backslash after the drive, since "C:" alone would not name the root. Example:
    // "C:\a\b" gives "C:\a", and "C:\a" gives "C:\".
    return slash == 2 ? path.substr(0, 3) : path.substr(0, slash);
}

// The fixed lists of the root and the profile are protected, so nothing from above is merged into
// them.
Descriptor protectedDefault(std::vector<BYTE> owner, std::vector<Ace> entries)
{
    Descriptor descriptor;
    descriptor.control = SE_DACL_PROTECTED;
    descriptor.owner = std::move(owner);
    descriptor.daclPresent = true;
    descriptor.dacl = std::move(entries);
    return descriptor;
}

Descriptor effective(const std::wstring& path, bool folder)
{
    // A stored descriptor is returned as saved, so its inherited entries are those worked out when
    // it was saved. One that no longer reads falls through to the defaults.
    if (const auto stored = store().descriptor(path)) {
        if (auto descriptor = readDescriptor(stored->data()))
            return *descriptor;
    }
    const std::wstring profile = sim::Machine::current().component<sim::SystemProfile>().folder(sim::KnownFolder::UserProfile);
    // The profile is owned by the user and gives full access to SYSTEM, Administrators and the
    // user, whatever its folder would hand down.
    if (sameNoCase(path, profile))
        return protectedDefault(userSid(), {{ACCESS_ALLOWED_ACE_TYPE, kToEverything, FILE_ALL_ACCESS, localSystemSid()},
                                            {ACCESS_ALLOWED_ACE_TYPE, kToEverything, FILE_ALL_ACCESS, administratorsSid()},
                                            {ACCESS_ALLOWED_ACE_TYPE, kToEverything, FILE_ALL_ACCESS, userSid()}});
    const std::wstring parent = parentOf(path);
    // A root has no parent and ends the recursion with its own protected list: Administrators own
    // it, and Users may only read and run.
    if (parent.empty())
        return protectedDefault(administratorsSid(),
                                {{ACCESS_ALLOWED_ACE_TYPE, kToEverything, FILE_ALL_ACCESS, localSystemSid()},
                                 {ACCESS_ALLOWED_ACE_TYPE, kToEverything, FILE_ALL_ACCESS, administratorsSid()},
                                 {ACCESS_ALLOWED_ACE_TYPE, kToEverything, kReadAndExecute, usersSid()}});
    Descriptor descriptor;
    descriptor.control = SE_DACL_AUTO_INHERITED;
    descriptor.owner = userSid();
    descriptor.daclPresent = true;
    // Recurses up to the nearest stored, profile or root folder. Each level is asked as a folder
    // so its subfolder flags survive for the next step down. Example: with nothing stored, for
    // "C:\a\b.txt", "C:\a" inherits from "C:\", and b.txt takes the file entries of that.
    descriptor.dacl = handedDown(effective(parent, true).dacl, folder);
    return descriptor;
}

// Entries a program gave, made its own: none of them counts as inherited.
std::vector<Ace> explicitEntries(std::vector<Ace> entries)
{
    // Clearing ID keeps these entries apart from the ones merged in from the folder above.
    for (Ace& entry : entries)
        entry.flags &= ~INHERITED_ACE;
    return entries;
}

} // namespace

// No attributes, or no descriptor in them, means plain inheritance and is accepted. A given
// descriptor is accepted only when readDescriptor parses it.
bool acceptable(const SECURITY_ATTRIBUTES* security)
{
    return !security || !security->lpSecurityDescriptor || readDescriptor(security->lpSecurityDescriptor).has_value();
}

void madeObject(const std::wstring& path, bool folder, const SECURITY_ATTRIBUTES* security)
{
    const std::optional<Descriptor> given =
        security && security->lpSecurityDescriptor ? readDescriptor(security->lpSecurityDescriptor) : std::nullopt;
    // With no list given, the path's stored entry is dropped so that effective works out
    // inheritance afresh. This also clears an entry left at the same path by an earlier object.
    if (!given || !given->daclPresent) {
        store().forget(path);
        return;
    }
    Descriptor descriptor;
    // Only the protection and auto-inherit bits are kept from the program's control flags.
    descriptor.control = given->control & (SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED);
    descriptor.owner = given->owner.empty() ? userSid() : given->owner;
    descriptor.daclPresent = true;
    descriptor.dacl = explicitEntries(given->dacl);
    // Unless the list is protected, the folder's inheritable entries are appended after the
    // explicit ones, so explicit entries come first.
    if (!(given->control & SE_DACL_PROTECTED)) {
        const std::vector<Ace> inherited = handedDown(effective(parentOf(path), true).dacl, folder);
        descriptor.dacl.insert(descriptor.dacl.end(), inherited.begin(), inherited.end());
    }
    store().setDescriptor(path, selfRelative(descriptor));
}

// Dropping the entry keeps a later object at this path from picking up the removed object's list.
void removedObject(const std::wstring& path)
{
    store().forget(path);
}

} // namespace win32::security

namespace {

// The full path of an existing file or folder, and which it is; an error code otherwise.
DWORD existingObject(LPCWSTR name, SE_OBJECT_TYPE type, std::wstring& path, bool& folder)
{
    // Only files and folders are handled; every other object type is rejected.
    if (!name || type != SE_FILE_OBJECT)
        return ERROR_INVALID_PARAMETER;
    DWORD error = ERROR_SUCCESS;
    // resolve sets `error` when the name cannot be turned into a full path.
    const auto target = win32::files::resolve(name, error);
    if (!target)
        return error;
    // The attribute lookup proves that the object exists and tells folders from files. When the
    // object is missing, that call's last error is returned.
    const DWORD attributes = GetFileAttributesW(target->path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError();
    path = target->path;
    folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return ERROR_SUCCESS;
}

} // namespace

DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID* owner,
                                   PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor)
{
    using namespace win32::security;
    std::wstring path;
    bool folder = false;
    if (const DWORD error = existingObject(name, type, path, folder); error != ERROR_SUCCESS)
        return error;
    // Group and system lists are not kept, so asking for them fails before anything is allocated.
    if ((info & SACL_SECURITY_INFORMATION) || (info & GROUP_SECURITY_INFORMATION))
        return ERROR_NOT_SUPPORTED;
    // Each output pointer needs its matching info bit. At least one of owner, list or descriptor
    // must be asked for.
    if ((owner && !(info & OWNER_SECURITY_INFORMATION)) || (dacl && !(info & DACL_SECURITY_INFORMATION)) ||
        (!owner && !dacl && !descriptor))
        return ERROR_INVALID_PARAMETER;
    Descriptor found = effective(path, folder);
    // Parts that were not requested are cleared, so the returned descriptor holds only what was
    // asked for.
    if (!(info & OWNER_SECURITY_INFORMATION))
        found.owner.clear();
    if (!(info & DACL_SECURITY_INFORMATION)) {
        found.daclPresent = false;
        found.dacl.clear();
    }
    const std::vector<uint8_t> bytes = selfRelative(found);
    // A single self-relative block goes to the caller, who frees it with LocalFree. The owner and
    // list pointers below point inside this block.
    auto* copy = static_cast<BYTE*>(LocalAlloc(0, bytes.size()));
    if (!copy)
        return ERROR_NOT_ENOUGH_MEMORY;
    std::memcpy(copy, bytes.data(), bytes.size());
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    PSID ownerSid = nullptr;
    // On a self-relative descriptor these calls take the owner and list pointers from the block's
    // offsets. Their return values are not checked.
    GetSecurityDescriptorDacl(copy, &present, &list, &defaulted);
    GetSecurityDescriptorOwner(copy, &ownerSid, &defaulted);
    if (owner)
        *owner = ownerSid;
    if (group)
        *group = nullptr;
    if (dacl)
        *dacl = list;
    if (sacl)
        *sacl = nullptr;
    if (descriptor)
        *descriptor = copy;
    else
        LocalFree(copy);
    return ERROR_SUCCESS;
}

DWORD WINAPI SetNamedSecurityInfoW(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner, PSID,
                                   PACL dacl, PACL)
{
    using namespace win32::security;
    std::wstring path;
    bool folder = false;
    if (const DWORD error = existingObject(name, type, path, folder); error != ERROR_SUCCESS)
        return error;
    if ((info & SACL_SECURITY_INFORMATION) || (info & GROUP_SECURITY_INFORMATION))
        return ERROR_NOT_SUPPORTED;
    // Starts from the current descriptor, so a part not named in `info` keeps its value.
    Descriptor descriptor = effective(path, folder);
    if (info & OWNER_SECURITY_INFORMATION) {
        descriptor.owner = sidBytes(owner);
        if (descriptor.owner.empty())
            return ERROR_INVALID_SID;
    }
    if (info & DACL_SECURITY_INFORMATION) {
        // A null list is taken as one with no entries. A list that aclEntries cannot read fails
        // with ERROR_INVALID_ACL.
        const std::optional<std::vector<Ace>> entries = dacl ? aclEntries(dacl) : std::vector<Ace>();
        if (!entries)
            return ERROR_INVALID_ACL;
        bool isProtected = (descriptor.control & SE_DACL_PROTECTED) != 0;
        // PROTECTED wins when both protection bits are given. With neither bit, the current
        // protection stays.
        if (info & PROTECTED_DACL_SECURITY_INFORMATION)
            isProtected = true;
        else if (info & UNPROTECTED_DACL_SECURITY_INFORMATION)
            isProtected = false;
        // An unprotected list is marked auto-inherited. A protected one keeps any auto-inherit bit
        // it already had.
        descriptor.control = static_cast<SECURITY_DESCRIPTOR_CONTROL>(
            (descriptor.control & ~SE_DACL_PROTECTED) | (isProtected ? SE_DACL_PROTECTED : SE_DACL_AUTO_INHERITED));
        descriptor.daclPresent = true;
        descriptor.dacl.clear();
        for (Ace entry : *entries) {
            // Every entry the caller passes becomes explicit, even one marked inherited. The
            // inherited part is then rebuilt from the folder above.
            entry.flags &= ~INHERITED_ACE;
            descriptor.dacl.push_back(std::move(entry));
        }
        if (!isProtected) {
            const std::vector<Ace> inherited = handedDown(effective(parentOf(path), true).dacl, folder);
            descriptor.dacl.insert(descriptor.dacl.end(), inherited.begin(), inherited.end());
        }
    }
    // A failure of the store to save is reported as ERROR_WRITE_FAULT.
    return store().setDescriptor(path, selfRelative(descriptor)) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}
