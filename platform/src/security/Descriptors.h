#pragma once
// Internal to the platform layer: security descriptors as values (owner, access list, control
// bits), read from a program's descriptor (absolute or self-relative) and written in the
// self-relative layout Windows stores.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace win32::security {

struct Ace {
    BYTE type = ACCESS_ALLOWED_ACE_TYPE;
    BYTE flags = 0;
    ACCESS_MASK mask = 0;
    std::vector<BYTE> sid;
};

struct Descriptor {
    SECURITY_DESCRIPTOR_CONTROL control = 0; // SE_SELF_RELATIVE left out
    std::vector<BYTE> owner;                 // empty for none
    bool daclPresent = false;
    std::vector<Ace> dacl;
};

// The SID at `sid` as bytes; empty when it is not a valid SID.
std::vector<BYTE> sidBytes(const void* sid);
// The entries of an access list; nullopt when it is malformed.
std::optional<std::vector<Ace>> aclEntries(const ACL* acl);
// An access list of these entries, in Windows' layout.
std::vector<BYTE> aclBytes(const std::vector<Ace>& entries);
// A program's descriptor, absolute or self-relative; nullopt when it is malformed.
std::optional<Descriptor> readDescriptor(const void* descriptor);
// The self-relative bytes (owner, then access list).
std::vector<uint8_t> selfRelative(const Descriptor& descriptor);

// Well-known SIDs of every Windows machine.
std::vector<BYTE> localSystemSid();    // S-1-5-18
std::vector<BYTE> administratorsSid(); // S-1-5-32-544
std::vector<BYTE> usersSid();          // S-1-5-32-545

} // namespace win32::security
