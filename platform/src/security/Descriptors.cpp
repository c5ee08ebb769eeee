// SIDs, access lists and security descriptors in Windows' layouts: the functions programs build
// them with, and the platform's own reading and writing of them.
#include "Descriptors.h"

#include "kernel/LastError.h"

#include <cstring>

namespace win32::security {
namespace {

// validSid rejects a larger count, so sidLength never exceeds 8 + 4*15 = 68 bytes.
constexpr BYTE kMaxSubAuthorities = 15;
// The ACE header (type, flags, size word) plus the mask make 8 bytes, and the SID starts right
// after them.
constexpr size_t kAceFixedSize = sizeof(ACE_HEADER) + sizeof(ACCESS_MASK);

// The revision byte, the count byte and six authority bytes come first, then four bytes per
// sub-authority. Example: two sub-authorities give 8 + 8 = 16. The count is read unchecked, so
// validSid comes first.
DWORD sidLength(const BYTE* sid)
{
    return 8 + 4u * sid[1];
}

bool validSid(const void* sid)
{
    const auto* bytes = static_cast<const BYTE*>(sid);
    // Checks only the revision and the count byte, not how long the buffer really is.
    return bytes && bytes[0] == SID_REVISION && bytes[1] <= kMaxSubAuthorities;
}

std::vector<BYTE> makeSid(BYTE authority, std::initializer_list<DWORD> parts)
{
    // The six authority bytes are big-endian, so a one-byte authority sits last among them.
    // Example: makeSid(5,{32,544}) gives 16 bytes: 1, 2, five zeros, 5, then 32 and 544 as four
    // little-endian bytes each.
    std::vector<BYTE> sid{SID_REVISION, static_cast<BYTE>(parts.size()), 0, 0, 0, 0, 0, authority};
    for (DWORD part : parts) {
        for (int shift = 0; shift < 32; shift += 8)
            sid.push_back(static_cast<BYTE>(part >> shift));
    }
    return sid;
}

WORD word(const BYTE* at)
{
    return static_cast<WORD>(at[0] | (at[1] << 8));
}

DWORD dword(const BYTE* at)
{
    // The top byte is widened to DWORD before shifting, because an int shifted left by 24 would
    // overflow for bytes of 0x80 and above.
    return static_cast<DWORD>(at[0] | (at[1] << 8) | (at[2] << 16)) | (static_cast<DWORD>(at[3]) << 24);
}

void putWord(std::vector<uint8_t>& out, WORD value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putDword(std::vector<uint8_t>& out, DWORD value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Only an absolute descriptor of the right revision passes. The setters store pointers in its
// fields, so a self-relative one gets null and they fail.
SECURITY_DESCRIPTOR* absolute(PSECURITY_DESCRIPTOR descriptor)
{
    auto* absolute = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
    return absolute && absolute->Revision == SECURITY_DESCRIPTOR_REVISION && !(absolute->Control & SE_SELF_RELATIVE)
               ? absolute
               : nullptr;
}

BOOL invalid(DWORD error)
{
    return win32::kernel::failed(error);
}

} // namespace

std::vector<BYTE> sidBytes(const void* sid)
{
    // An empty result means an invalid SID, and callers take it as failure.
    if (!validSid(sid))
        return {};
    const auto* bytes = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(bytes, bytes + sidLength(bytes));
}

// Walks entries by their own size word and checks each against AclSize before reading it. The
// whole list becomes nullopt if an entry overruns, is under 16 bytes (8 fixed plus the smallest
// SID), or holds an invalid or overlong SID.
std::optional<std::vector<Ace>> aclEntries(const ACL* acl)
{
    if (!acl || acl->AclSize < sizeof(ACL))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const BYTE*>(acl);
    std::vector<Ace> entries;
    size_t at = sizeof(ACL);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        if (at + kAceFixedSize > acl->AclSize)
            return std::nullopt;
        const WORD size = word(bytes + at + 2);
        if (size < kAceFixedSize + 8 || at + size > acl->AclSize)
            return std::nullopt;
        Ace entry;
        entry.type = bytes[at];
        entry.flags = bytes[at + 1];
        entry.mask = dword(bytes + at + 4);
        const BYTE* sid = bytes + at + kAceFixedSize;
        if (!validSid(sid) || kAceFixedSize + sidLength(sid) > size)
            return std::nullopt;
        entry.sid.assign(sid, sid + sidLength(sid));
        entries.push_back(std::move(entry));
        // Advancing by the stored size rather than the SID's length steps over any padding inside
        // an entry.
        at += size;
    }
    return entries;
}

// Builds a list with no padding: the 8-byte header, then each ACE as 8 fixed bytes plus its SID.
// Example: one entry with a 16-byte SID gives 8 + 24 = 32 bytes.
std::vector<BYTE> aclBytes(const std::vector<Ace>& entries)
{
    std::vector<BYTE> acl(sizeof(ACL), 0);
    for (const Ace& entry : entries) {
        acl.push_back(entry.type);
        acl.push_back(entry.flags);
        putWord(acl, static_cast<WORD>(kAceFixedSize + entry.sid.size()));
        putDword(acl, entry.mask);
        acl.insert(acl.end(), entry.sid.begin(), entry.sid.end());
    }
    // The header is filled once the total is known: revision at 0, size little-endian at 2 and
    // count at 4, with bytes 1, 6 and 7 left zero.
    acl[0] = ACL_REVISION;
    acl[2] = static_cast<BYTE>(acl.size());
    acl[3] = static_cast<BYTE>(acl.size() >> 8);
    acl[4] = static_cast<BYTE>(entries.size());
    acl[5] = static_cast<BYTE>(entries.size() >> 8);
    return acl;
}

std::optional<Descriptor> readDescriptor(const void* given)
{
    const auto* bytes = static_cast<const BYTE*>(given);
    if (!bytes || bytes[0] != SECURITY_DESCRIPTOR_REVISION)
        return std::nullopt;
    Descriptor descriptor;
    const WORD control = word(bytes + 2);
    // The kept control drops SE_SELF_RELATIVE, because Descriptor holds no layout of its own.
    descriptor.control = control & ~SE_SELF_RELATIVE;
    descriptor.daclPresent = (control & SE_DACL_PRESENT) != 0;
    const void* owner = nullptr;
    const ACL* dacl = nullptr;
    // Self-relative descriptors keep offsets from their start, with the owner at byte 4 and the
    // DACL at byte 16, while absolute ones keep pointers. The group and SACL are not read.
    if (control & SE_SELF_RELATIVE) {
        const DWORD ownerOffset = dword(bytes + 4);
        const DWORD daclOffset = dword(bytes + 16);
        owner = ownerOffset ? bytes + ownerOffset : nullptr;
        dacl = daclOffset ? reinterpret_cast<const ACL*>(bytes + daclOffset) : nullptr;
    } else {
        const auto* absolute = static_cast<const SECURITY_DESCRIPTOR*>(given);
        owner = absolute->Owner;
        dacl = absolute->Dacl;
    }
    if (owner) {
        descriptor.owner = sidBytes(owner);
        if (descriptor.owner.empty())
            return std::nullopt;
    }
    // A DACL without SE_DACL_PRESENT is ignored. A present but null DACL gives daclPresent with no
    // entries.
    if (descriptor.daclPresent && dacl) {
        std::optional<std::vector<Ace>> entries = aclEntries(dacl);
        if (!entries)
            return std::nullopt;
        descriptor.dacl = std::move(*entries);
    }
    return descriptor;
}

// Writes the 20-byte header with the owner right after it and the DACL after the owner, and leaves
// the group and SACL offsets 0. Example: a 16-byte owner goes at 20 and the DACL at 36, and with
// no owner the DACL goes at 20.
std::vector<uint8_t> selfRelative(const Descriptor& descriptor)
{
    std::vector<uint8_t> bytes{SECURITY_DESCRIPTOR_REVISION, 0};
    putWord(bytes, static_cast<WORD>(descriptor.control | SE_SELF_RELATIVE |
                                     (descriptor.daclPresent ? SE_DACL_PRESENT : 0)));
    const DWORD ownerOffset = descriptor.owner.empty() ? 0 : sizeof(SECURITY_DESCRIPTOR_RELATIVE);
    const DWORD daclOffset =
        descriptor.daclPresent ? static_cast<DWORD>(sizeof(SECURITY_DESCRIPTOR_RELATIVE) + descriptor.owner.size()) : 0;
    putDword(bytes, ownerOffset);
    putDword(bytes, 0);
    putDword(bytes, 0);
    putDword(bytes, daclOffset);
    bytes.insert(bytes.end(), descriptor.owner.begin(), descriptor.owner.end());
    if (descriptor.daclPresent) {
        const std::vector<BYTE> acl = aclBytes(descriptor.dacl);
        bytes.insert(bytes.end(), acl.begin(), acl.end());
    }
    return bytes;
}

// Each builder gives a fresh SID under authority 5 from the parts shown.
std::vector<BYTE> localSystemSid()
{
    return makeSid(5, {18});
}

std::vector<BYTE> administratorsSid()
{
    return makeSid(5, {32, 544});
}

std::vector<BYTE> usersSid()
{
    return makeSid(5, {32, 545});
}

} // namespace win32::security

using namespace win32::security;

BOOL WINAPI CopySid(DWORD length, PSID destination, PSID source)
{
    // The source is checked before the destination, so an invalid SID reports ERROR_INVALID_SID
    // whatever the buffer's size.
    const std::vector<BYTE> sid = sidBytes(source);
    if (sid.empty())
        return invalid(ERROR_INVALID_SID);
    if (!destination || length < sid.size())
        return invalid(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(destination, sid.data(), sid.size());
    return TRUE;
}

BOOL WINAPI InitializeAcl(PACL acl, DWORD length, DWORD revision)
{
    // AclSize is a WORD, hence the limit. Only the 8-byte header is written, so the list starts
    // with zero entries and the rest of the buffer is untouched.
    if (!acl || length < sizeof(ACL) || length > 0xFFFF || (revision != ACL_REVISION && revision != 4))
        return invalid(ERROR_INVALID_PARAMETER);
    std::memset(acl, 0, sizeof(ACL));
    acl->AclRevision = static_cast<BYTE>(revision);
    acl->AclSize = static_cast<WORD>(length);
    return TRUE;
}

BOOL WINAPI IsValidAcl(PACL acl)
{
    return aclEntries(acl) ? TRUE : FALSE;
}

BOOL WINAPI AddAccessAllowedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, PSID sid)
{
    if (!validSid(sid))
        return invalid(ERROR_INVALID_SID);
    // A null or malformed list fails here. revision is only compared, never written.
    std::optional<std::vector<Ace>> entries = aclEntries(acl);
    if (!entries || revision < ACL_REVISION)
        return invalid(ERROR_INVALID_ACL);
    entries->push_back(Ace{ACCESS_ALLOWED_ACE_TYPE, static_cast<BYTE>(flags), mask, sidBytes(sid)});
    // The whole list is rebuilt with the new entry last, so any padding in the existing entries is
    // dropped when it is copied back. When the rebuilt list outgrows AclSize, the caller's list is
    // left unchanged.
    std::vector<BYTE> bytes = aclBytes(*entries);
    if (bytes.size() > acl->AclSize)
        return invalid(ERROR_ALLOTTED_SPACE_EXCEEDED);
    // The list keeps its own size and revision; only its entries grow.
    std::memcpy(reinterpret_cast<BYTE*>(acl) + sizeof(ACL), bytes.data() + sizeof(ACL), bytes.size() - sizeof(ACL));
    acl->AceCount = static_cast<WORD>(entries->size());
    return TRUE;
}

BOOL WINAPI AddAccessAllowedAce(PACL acl, DWORD revision, DWORD mask, PSID sid)
{
    return AddAccessAllowedAceEx(acl, revision, 0, mask, sid);
}

BOOL WINAPI GetAce(PACL acl, DWORD index, LPVOID* ace)
{
    const std::optional<std::vector<Ace>> entries = aclEntries(acl);
    if (!entries || !ace || index >= entries->size())
        return invalid(ERROR_INVALID_PARAMETER);
    size_t at = sizeof(ACL);
    // Safe to step by the stored size words because aclEntries just checked each one. The pointer
    // points into the caller's list and is not a copy.
    for (DWORD i = 0; i < index; ++i)
        at += word(reinterpret_cast<const BYTE*>(acl) + at + 2);
    *ace = reinterpret_cast<BYTE*>(acl) + at;
    return TRUE;
}

BOOL WINAPI GetAclInformation(PACL acl, LPVOID information, DWORD length, ACL_INFORMATION_CLASS kind)
{
    const std::optional<std::vector<Ace>> entries = aclEntries(acl);
    if (!entries)
        return invalid(ERROR_INVALID_ACL);
    if (kind != AclSizeInformation || !information || length < sizeof(ACL_SIZE_INFORMATION))
        return invalid(ERROR_INVALID_PARAMETER);
    // Each rebuilt entry is no larger than its stored one, so the bytes in use never exceed
    // AclSize and the free count cannot go below zero.
    const size_t used = aclBytes(*entries).size();
    auto* size = static_cast<ACL_SIZE_INFORMATION*>(information);
    size->AceCount = static_cast<DWORD>(entries->size());
    size->AclBytesInUse = static_cast<DWORD>(used);
    size->AclBytesFree = acl->AclSize - static_cast<DWORD>(used);
    return TRUE;
}

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision)
{
    // Fills an absolute descriptor with no control bits and all four pointers null.
    if (!descriptor || revision != SECURITY_DESCRIPTOR_REVISION)
        return invalid(ERROR_INVALID_PARAMETER);
    *static_cast<SECURITY_DESCRIPTOR*>(descriptor) = SECURITY_DESCRIPTOR{SECURITY_DESCRIPTOR_REVISION, 0, 0, nullptr,
                                                                          nullptr, nullptr, nullptr};
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL defaulted)
{
    SECURITY_DESCRIPTOR* target = absolute(descriptor);
    if (!target)
        return invalid(ERROR_INVALID_SECURITY_DESCR);
    target->Dacl = present ? dacl : nullptr;
    // Without present the DACL pointer is cleared, and the defaulted bit is kept only with
    // present.
    target->Control = static_cast<WORD>((target->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED)) |
                                        (present ? SE_DACL_PRESENT : 0) | (present && defaulted ? SE_DACL_DEFAULTED : 0));
    return TRUE;
}

BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, LPBOOL present, PACL* dacl, LPBOOL defaulted)
{
    auto* bytes = static_cast<BYTE*>(descriptor);
    if (!bytes || bytes[0] != SECURITY_DESCRIPTOR_REVISION || !present || !dacl || !defaulted)
        return invalid(ERROR_INVALID_PARAMETER);
    const WORD control = word(bytes + 2);
    *present = (control & SE_DACL_PRESENT) ? TRUE : FALSE;
    *defaulted = (control & SE_DACL_DEFAULTED) ? TRUE : FALSE;
    if (control & SE_SELF_RELATIVE) {
        // The returned pointer points into the caller's descriptor, and an offset of 0 means no
        // DACL.
        const DWORD offset = dword(bytes + 16);
        *dacl = offset ? reinterpret_cast<PACL>(bytes + offset) : nullptr;
    } else {
        *dacl = static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Dacl;
    }
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL defaulted)
{
    SECURITY_DESCRIPTOR* target = absolute(descriptor);
    if (!target)
        return invalid(ERROR_INVALID_SECURITY_DESCR);
    // Only the pointer is stored, so the caller's SID must stay valid while the descriptor is
    // used.
    target->Owner = owner;
    target->Control = static_cast<WORD>((target->Control & ~SE_OWNER_DEFAULTED) | (defaulted ? SE_OWNER_DEFAULTED : 0));
    return TRUE;
}

BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID* owner, LPBOOL defaulted)
{
    auto* bytes = static_cast<BYTE*>(descriptor);
    if (!bytes || bytes[0] != SECURITY_DESCRIPTOR_REVISION || !owner || !defaulted)
        return invalid(ERROR_INVALID_PARAMETER);
    const WORD control = word(bytes + 2);
    *defaulted = (control & SE_OWNER_DEFAULTED) ? TRUE : FALSE;
    if (control & SE_SELF_RELATIVE) {
        // The owner's offset is at byte 4, and 0 means no owner.
        const DWORD offset = dword(bytes + 4);
        *owner = offset ? bytes + offset : nullptr;
    } else {
        *owner = static_cast<SECURITY_DESCRIPTOR*>(descriptor)->Owner;
    }
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL mask,
                                         SECURITY_DESCRIPTOR_CONTROL bits)
{
    // Only the inheritance bits may be set this way, as on Windows.
    constexpr WORD kSettable = SE_DACL_AUTO_INHERITED | SE_DACL_PROTECTED | 0x0800 | 0x2000 | 0x0100 | 0x0200;
    SECURITY_DESCRIPTOR* target = absolute(descriptor);
    if (!target)
        return invalid(ERROR_INVALID_SECURITY_DESCR);
    // mask may name only settable bits, and bits only bits inside mask. Example: mask
    // SE_DACL_PROTECTED with bits 0 clears that bit and keeps the rest.
    if ((mask & ~kSettable) || (bits & ~mask))
        return invalid(ERROR_INVALID_PARAMETER);
    target->Control = static_cast<WORD>((target->Control & ~mask) | bits);
    return TRUE;
}

BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, PSECURITY_DESCRIPTOR_CONTROL control,
                                         LPDWORD revision)
{
    // No revision check here. The first byte and the control word are reported as stored.
    auto* bytes = static_cast<BYTE*>(descriptor);
    if (!bytes || !control || !revision)
        return invalid(ERROR_INVALID_PARAMETER);
    *revision = bytes[0];
    *control = word(bytes + 2);
    return TRUE;
}
