#pragma once
// Registry key handles: what an HKEY refers to (a key of a hive, by path and identity) and
// with which rights it was opened.
#include <windows.h>

#include <sim/Registry.h>

#include <string>
#include <vector>

namespace win32::registry {

struct KeyRef {
    // From the root: the hive's name first, then the names of the keys below it.
    std::vector<std::wstring> path;
    // The key's identity when it was opened (0 for a hive): a handle to a deleted key does
    // not reach a later key of the same name.
    uint64_t id = 0;
    REGSAM access = 0;

    bool inMachineHive() const { return path.front() == sim::Registry::kLocalMachine; }
};

sim::Registry& machineRegistry();

// The key an HKEY refers to; ERROR_INVALID_HANDLE for anything else.
LONG resolve(HKEY key, KeyRef& ref);
HKEY addKeyHandle(KeyRef ref);
LONG closeKeyHandle(HKEY key);

// Rights that change the registry; the machine hive grants them only to an elevated user.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;
// The rights a request comes to (generic rights mapped, MAXIMUM_ALLOWED resolved), or
// ERROR_ACCESS_DENIED in `status` when the hive refuses them.
REGSAM grantAccess(const KeyRef& parent, REGSAM requested, LONG& status);
bool mayWrite(const KeyRef& key);

// The names of a sub-key path ("a\b\c"); ERROR_BAD_PATHNAME for a leading backslash or an
// empty name inside, ERROR_INVALID_PARAMETER for a name longer than Windows allows.
LONG splitSubKey(const std::wstring& subKey, std::vector<std::wstring>& names);

// The key a reference leads to in the tree, or null with `status` set (ERROR_KEY_DELETED when
// the key is gone or was replaced).
template <class Key>
Key* locate(Key& root, const KeyRef& ref, LONG& status)
{
    Key* key = &root;
    for (const std::wstring& name : ref.path) {
        key = key->child(name);
        if (!key) {
            status = ERROR_KEY_DELETED;
            return nullptr;
        }
    }
    if (ref.id && key->id != ref.id) {
        status = ERROR_KEY_DELETED;
        return nullptr;
    }
    status = ERROR_SUCCESS;
    return key;
}

} // namespace win32::registry
