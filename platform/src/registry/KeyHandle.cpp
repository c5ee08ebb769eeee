/*
 * Turns HKEYs into KeyRef values and back, and decides which rights a key handle may carry.
 * resolve maps HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE to a hive path with id 0 and works out
 * their rights on every call; any other HKEY must name a KeyObject that addKeyHandle placed in the
 * kernel handle table. Changes to the machine hive need an elevated user, which mayWrite reads
 * from the SystemProfile. grantAccess applies that rule when turning a request into rights.
 * splitSubKey breaks a relative path into names.
 */
#include "KeyHandle.h"

#include "kernel/Kernel.h"

#include <sim/Machine.h>
#include <sim/SystemProfile.h>

namespace win32::registry {
namespace {

class KeyObject : public kernel::Object {
public:
    explicit KeyObject(KeyRef ref) : ref(std::move(ref)) {}
    const KeyRef ref;
};

constexpr REGSAM kAllRights = KEY_ALL_ACCESS | KEY_WOW64_RES;

bool elevated()
{
    return sim::Machine::current().component<sim::SystemProfile>().elevated();
}

} // namespace

sim::Registry& machineRegistry()
{
    return sim::Machine::current().component<sim::Registry>();
}

bool mayWrite(const KeyRef& key)
{
    return !key.inMachineHive() || elevated();
}

LONG resolve(HKEY key, KeyRef& ref)
{
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        // Predefined roots carry id 0, so locate skips the identity check for them; without
        // elevation, the machine hive loses its write rights.
        ref.path = {std::wstring(key == HKEY_CURRENT_USER ? sim::Registry::kCurrentUser : sim::Registry::kLocalMachine)};
        ref.id = 0;
        ref.access = KEY_ALL_ACCESS;
        if (!mayWrite(ref))
            ref.access &= ~kWriteRights;
        return ERROR_SUCCESS;
    }
    const auto object = kernel::objectAs<KeyObject>(reinterpret_cast<HANDLE>(key));
    if (!object)
        return ERROR_INVALID_HANDLE;
    ref = object->ref;
    return ERROR_SUCCESS;
}

HKEY addKeyHandle(KeyRef ref)
{
    return reinterpret_cast<HKEY>(kernel::addHandle(std::make_shared<KeyObject>(std::move(ref))));
}

LONG closeKeyHandle(HKEY key)
{
    // Closing any predefined key succeeds without touching the handle table, including hives that
    // resolve does not accept.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT || key == HKEY_USERS ||
        key == HKEY_CURRENT_CONFIG)
        return ERROR_SUCCESS;
    if (!kernel::objectAs<KeyObject>(reinterpret_cast<HANDLE>(key)))
        return ERROR_INVALID_HANDLE;
    kernel::closeHandle(reinterpret_cast<HANDLE>(key));
    return ERROR_SUCCESS;
}

REGSAM grantAccess(const KeyRef& parent, REGSAM requested, LONG& status)
{
    status = ERROR_SUCCESS;
    // Requested bits outside the key rights and SYNCHRONIZE are dropped, before the generic rights
    // are mapped.
    REGSAM access = requested & (kAllRights | SYNCHRONIZE);
    if (requested & (GENERIC_READ | GENERIC_EXECUTE))
        access |= KEY_READ;
    if (requested & GENERIC_WRITE)
        access |= KEY_WRITE;
    if (requested & GENERIC_ALL)
        access |= KEY_ALL_ACCESS;
    // MAXIMUM_ALLOWED never sets an error: it adds all rights where writing is allowed and read
    // rights otherwise.
    if (requested & MAXIMUM_ALLOWED)
        return mayWrite(parent) ? access | KEY_ALL_ACCESS : access | KEY_READ;
    // A refusal is reported only through status; the returned rights still include the write bits.
    if ((access & kWriteRights) && !mayWrite(parent))
        status = ERROR_ACCESS_DENIED;
    return access;
}

LONG splitSubKey(const std::wstring& subKey, std::vector<std::wstring>& names)
{
    // Windows limits a key name to 255 characters.
    constexpr size_t kMaxName = 255;
    names.clear();
    // An empty subKey gives no names, meaning the parent itself. A trailing backslash ("a\") is
    // accepted, but "a\\b" fails at its empty middle name.
    if (!subKey.empty() && subKey.front() == L'\\')
        return ERROR_BAD_PATHNAME;
    size_t start = 0;
    while (start < subKey.size()) {
        size_t end = subKey.find(L'\\', start);
        if (end == std::wstring::npos)
            end = subKey.size();
        if (end == start)
            return ERROR_BAD_PATHNAME;
        if (end - start > kMaxName)
            return ERROR_INVALID_PARAMETER;
        names.push_back(subKey.substr(start, end - start));
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

} // namespace win32::registry
