// Security descriptors from their text (Security Descriptor Definition Language): the parts
// "O:", "G:", "D:" and "S:", of which the discretionary list "D:" is read entry by entry.
#include "SecurityDescriptor.h"

#include "kernel/LastError.h"

#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <cwctype>
#include <string>
#include <vector>

using win32::kernel::failed;

namespace win32::security {
namespace {

// Marks the blocks made by ConvertStringSecurityDescriptorToSecurityDescriptorW, so that
// lettingUsersWrite can tell them from other descriptors.
constexpr std::uint32_t kMagic = 0x4453564D; // "MVSD"

// The descriptor a text makes: all the program asks of one is whether it lets users write.
struct TextDescriptor {
    std::uint32_t magic;
    // Holds 1 when the text's list lets every local user write, otherwise 0.
    std::uint32_t usersMayWrite;
};

// Two-letter rights of an entry and their access masks.
struct NamedRight {
    const wchar_t* name;
    DWORD mask;
};
// rightsOf searches this table in order, and each matching two-letter code adds its mask to the
// entry's rights.
constexpr NamedRight kRights[] = {
    {L"GA", GENERIC_ALL},  {L"GR", GENERIC_READ},    {L"GW", GENERIC_WRITE},  {L"GX", GENERIC_EXECUTE},
    {L"FA", 0x001F01FF},   {L"FR", 0x00120089},      {L"FW", 0x00120116},     {L"FX", 0x001200A0},
    {L"RC", 0x00020000},   {L"SD", DELETE},          {L"WD", 0x00040000},     {L"WO", 0x00080000},
    {L"CC", 0x00000001},   {L"DC", 0x00000002},      {L"LC", 0x00000004},     {L"SW", 0x00000008},
    {L"RP", 0x00000010},   {L"WP", 0x00000020},      {L"DT", 0x00000040},     {L"LO", 0x00000080},
    {L"CR", 0x00000100},   {L"KA", 0x000F003F},      {L"KR", 0x00020019},     {L"KW", 0x00020006},
    {L"KX", 0x00020019},
};
// Trustees written as two letters; "S-1-..." is taken as written.
constexpr const wchar_t* kTrustees[] = {L"AN", L"AO", L"AU", L"BA", L"BG", L"BO", L"BU", L"CG", L"CO", L"DA",
                                        L"DU", L"IU", L"LA", L"LS", L"NS", L"NU", L"OW", L"PU", L"RD", L"SU",
                                        L"SY", L"WD", L"WR", L"AC", L"AA"};
// Trustees that stand for every local user.
constexpr const wchar_t* kEveryLocalUser[] = {L"BU", L"AU", L"WD", L"IU"};

// Example: "A;OICI;GA;;;BU" splits into six fields, the empty object fields included. A trailing
// separator gives a final empty part, and an empty text gives one empty part.
std::vector<std::wstring> split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool rightsOf(const std::wstring& text, DWORD& mask)
{
    mask = 0;
    // A hexadecimal mask such as "0x1F" is read whole. stoul throws when there are no digits or
    // the value is too large, and trailing characters fail the `used` check.
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        std::size_t used = 0;
        try {
            mask = static_cast<DWORD>(std::stoul(text.substr(2), &used, 16));
        } catch (...) {
            return false;
        }
        return used == text.size() - 2;
    }
    // Otherwise the rights are two-letter codes back to back; for example "GRGX" gives
    // GENERIC_READ | GENERIC_EXECUTE. An empty or odd-length text fails, and so does any unknown
    // pair.
    if (text.empty() || text.size() % 2 != 0)
        return false;
    for (size_t at = 0; at < text.size(); at += 2) {
        bool known = false;
        for (const NamedRight& right : kRights) {
            if (text.compare(at, 2, right.name) == 0) {
                mask |= right.mask;
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    return true;
}

bool isTrustee(const std::wstring& text)
{
    // A SID text needs at least one character after "S-1-"; the rest of it is not checked.
    if (text.rfind(L"S-1-", 0) == 0)
        return text.size() > 4;
    for (const wchar_t* trustee : kTrustees) {
        if (text == trustee)
            return true;
    }
    return false;
}

bool flagsOf(const std::wstring& text, bool& objects, bool& containers, bool& inheritOnly)
{
    objects = containers = inheritOnly = false;
    // The flags are two-letter codes. An empty text is valid and leaves all three false.
    if (text.size() % 2 != 0)
        return false;
    for (size_t at = 0; at < text.size(); at += 2) {
        const std::wstring flag = text.substr(at, 2);
        // Only OI, CI and IO are recorded. NP, ID, SA and FA are accepted and ignored, and any
        // other code fails.
        if (flag == L"OI")
            objects = true;
        else if (flag == L"CI")
            containers = true;
        else if (flag == L"IO")
            inheritOnly = true;
        else if (flag != L"NP" && flag != L"ID" && flag != L"SA" && flag != L"FA")
            return false;
    }
    return true;
}

// One "(type;flags;rights;object;inherited object;trustee)"; `writes` is set when it allows
// every local user to write and delete below the object.
bool readEntry(const std::wstring& entry, bool& writes)
{
    const std::vector<std::wstring> fields = split(entry, L';');
    // Fields 3 and 4, the object types, are not checked.
    if (fields.size() != 6)
        return false;
    const std::wstring& type = fields[0];
    if (type != L"A" && type != L"D")
        return false;
    bool objects = false;
    bool containers = false;
    bool inheritOnly = false;
    DWORD mask = 0;
    // An unknown flag, right or trustee fails the entry, and with it the whole text.
    if (!flagsOf(fields[1], objects, containers, inheritOnly) || !rightsOf(fields[2], mask) || !isTrustee(fields[5]))
        return false;
    bool everyone = false;
    for (const wchar_t* trustee : kEveryLocalUser)
        everyone = everyone || fields[5] == trustee;
    // GENERIC_ALL or GENERIC_WRITE alone is enough. Otherwise the rights need both FILE_WRITE_DATA
    // and DELETE.
    const bool writeAndDelete = (mask & (GENERIC_ALL | GENERIC_WRITE)) != 0 ||
                                ((mask & FILE_WRITE_DATA) != 0 && (mask & DELETE) != 0);
    // Example: "A;OICI;GA;;;BU" sets `writes`. "A;CI;GA;;;BU" does not, because it lacks OI, and
    // neither does the same entry with the type D. IO is not considered.
    writes = type == L"A" && everyone && objects && containers && writeAndDelete;
    return true;
}

// The part after "D:": flags (P, AI, AR, NO_ACCESS_CONTROL) and then the entries.
bool readList(const std::wstring& list, bool& usersMayWrite)
{
    size_t at = 0;
    // The list flags are everything before the first "(", and they must equal one of kListFlags
    // exactly, so "AIP" fails.
    while (at < list.size() && list[at] != L'(')
        ++at;
    const std::wstring flags = list.substr(0, at);
    constexpr const wchar_t* kListFlags[] = {L"", L"P", L"AI", L"AR", L"PAI", L"PAR", L"PARAI", L"ARAI"};
    if (std::none_of(std::begin(kListFlags), std::end(kListFlags), [&](const wchar_t* allowed) { return flags == allowed; }))
        return false;
    bool denied = false;
    while (at < list.size()) {
        if (list[at] != L'(')
            return false;
        // An entry ends at the first ")" after its "(". Any text between entries or after the last
        // one fails at the "(" check.
        const size_t end = list.find(L')', at);
        if (end == std::wstring::npos)
            return false;
        const std::wstring entry = list.substr(at + 1, end - at - 1);
        bool writes = false;
        if (!readEntry(entry, writes))
            return false;
        // An entry that denies comes first in its list and takes the right away.
        denied = denied || entry.rfind(L"D;", 0) == 0;
        usersMayWrite = usersMayWrite || (writes && !denied);
        at = end + 1;
    }
    return true;
}

bool readDescriptor(const std::wstring& text, bool& usersMayWrite)
{
    // Cleared first. The value is only meaningful when true is returned.
    usersMayWrite = false;
    if (text.empty())
        return false;
    // The parts in their order: owner, group, discretionary list, system list.
    size_t at = 0;
    const wchar_t* order = L"OGDS";
    size_t next = 0;
    while (at < text.size()) {
        // Each part starts with a letter and a colon, so "X" or "D(" fails.
        if (at + 1 >= text.size() || text[at + 1] != L':')
            return false;
        const wchar_t part = text[at];
        // Searching from `next` allows only parts after the previous one, so "D:...O:..." or a
        // repeated "D:" fails. A null character would match the terminator of `order`, which is
        // why `part` is checked below.
        const wchar_t* found = std::wcschr(order + next, part);
        if (part == 0 || found == nullptr)
            return false;
        next = static_cast<size_t>(found - order) + 1;
        // A part ends where the next one's letter and colon begin, outside an entry.
        size_t end = at + 2;
        int depth = 0;
        // Counts parentheses so that a letter followed by a colon inside an entry does not end the
        // part. Example: in "O:BAD:(A;;GA;;;BU)" the scan from index 2 stops at index 4, the "D"
        // before ":", so the owner is "BA".
        for (; end < text.size(); ++end) {
            if (text[end] == L'(')
                ++depth;
            else if (text[end] == L')')
                --depth;
            else if (depth == 0 && end + 1 < text.size() && text[end + 1] == L':' && std::wcschr(L"OGDS", text[end]))
                break;
        }
        const std::wstring value = text.substr(at + 2, end - at - 2);
        if (part == L'D' && !readList(value, usersMayWrite))
            return false;
        // The owner and the group must be trustees. A system list "S:" is accepted without being
        // read.
        if ((part == L'O' || part == L'G') && !isTrustee(value))
            return false;
        at = end;
    }
    return true;
}

} // namespace

bool lettingUsersWrite(PSECURITY_DESCRIPTOR descriptor)
{
    // Reads the first two words of any block it is given, so only a block that carries kMagic, as
    // made below, answers true.
    const auto* made = static_cast<const TextDescriptor*>(descriptor);
    return made != nullptr && made->magic == kMagic && made->usersMayWrite != 0;
}

} // namespace win32::security

BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                                 PSECURITY_DESCRIPTOR* descriptor, PULONG size)
{
    using namespace win32::security;
    if (text == nullptr || descriptor == nullptr)
        return failed(ERROR_INVALID_PARAMETER);
    // Only revision 1 of the text format is accepted.
    if (revision != SDDL_REVISION_1)
        return failed(ERROR_UNKNOWN_REVISION);
    bool usersMayWrite = false;
    if (!readDescriptor(text, usersMayWrite))
        return failed(ERROR_INVALID_PARAMETER);
    // The block holds only the answer on writing; the owner, group and entries are not kept. With
    // LMEM_FIXED the handle is the pointer, and the caller frees it with LocalFree.
    auto* made = static_cast<TextDescriptor*>(LocalAlloc(LMEM_FIXED, sizeof(TextDescriptor)));
    if (made == nullptr)
        return failed(ERROR_NOT_ENOUGH_MEMORY);
    made->magic = kMagic;
    made->usersMayWrite = usersMayWrite ? 1 : 0;
    *descriptor = made;
    // The size is optional and is always that of this small block, not of a descriptor in Windows'
    // layout.
    if (size != nullptr)
        *size = sizeof(TextDescriptor);
    return TRUE;
}
