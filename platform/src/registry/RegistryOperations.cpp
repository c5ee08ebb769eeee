/*
 * Carries out registry operations on the machine's simulated key tree. Each one resolves the HKEY
 * to a KeyRef (path, id, granted access), checks the access it needs, then works in a callback
 * that machineRegistry().read or change runs under the registry's lock. Writes report each touched
 * key or value to RegistryChanges, and a change callback answers whether the tree changed. A real
 * change that is then not saved becomes ERROR_CANTWRITE. Opening and creating build a new KeyRef
 * and register it as a handle only after success, while the query helpers copy data out so lengths
 * can be worked out after the lock is released.
 */
#include "RegistryOperations.h"

#include "KeyHandle.h"

#include <sim/Text.h>

#include <cstring>

namespace win32::registry {
namespace {

using KeyPath = sim::RegistryChanges::KeyPath;

// Splits a 64-bit time into its low and high halves. Example: 0x100000002 gives low 2 and high 1.
FILETIME fileTime(uint64_t value)
{
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// Resolves `key` and reads the registry with the key found; `action` runs under the
// registry's lock and answers the call's status.
template <class Action>
LONG withKey(HKEY key, REGSAM needed, Action action)
{
    KeyRef ref;
    if (LONG status = resolve(key, ref); status != ERROR_SUCCESS)
        return status;
    // A needed mask of 0 always passes. deleteKey and deleteTree rely on the writability check
    // instead.
    if ((ref.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    LONG status = ERROR_SUCCESS;
    machineRegistry().read([&](const sim::RegistryKey& root) {
        // When locate finds nothing, the action is skipped and the status is whatever locate set.
        const sim::RegistryKey* found = locate(root, ref, status);
        if (found)
            status = action(*found);
    });
    return status;
}

// The same for a change; `action` answers the status, sets `changed` when it changed the tree and
// records what it changed. Whether the user may write the key is known before the registry's lock
// is taken: the answer comes from another part of the machine, whose lock is taken before the
// registry's elsewhere.
template <class Action>
LONG changeKey(HKEY key, REGSAM needed, Action action)
{
    KeyRef ref;
    if (LONG status = resolve(key, ref); status != ERROR_SUCCESS)
        return status;
    if ((ref.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    LONG status = ERROR_SUCCESS;
    const bool writable = mayWrite(ref);
    sim::Registry& registry = machineRegistry();
    // Read once, so every timestamp written in one change is the same.
    const uint64_t now = registry.now();
    bool saved = false;
    bool changed = false;
    saved = registry.change([&](sim::RegistryKey& root, sim::RegistryChanges& changes) {
        sim::RegistryKey* found = locate(root, ref, status);
        if (found)
            status = action(*found, ref.path, changes, writable, now, changed);
        // Only a successful action that changed something asks for a save, so refusals and no-ops
        // leave nothing to save.
        return status == ERROR_SUCCESS && changed;
    });
    // An unsaved change is an error, but an unsaved no-op is not, because such a callback returns
    // false by design.
    if (status == ERROR_SUCCESS && changed && !saved)
        return ERROR_CANTWRITE;
    return status;
}

// What opening and creating a key begin with: the result cleared, the sub key split into its
// names and the key it starts from resolved.
LONG startOpening(HKEY key, const std::wstring& subKey, HKEY* result, std::vector<std::wstring>& names,
                  KeyRef& parent)
{
    // *result is cleared first, so every later failure leaves the caller with a null handle.
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (LONG status = splitSubKey(subKey, names); status != ERROR_SUCCESS)
        return status;
    return resolve(key, parent);
}

} // namespace

LONG createKey(HKEY key, const std::wstring& subKey, REGSAM access, HKEY* result, DWORD* disposition)
{
    std::vector<std::wstring> names;
    KeyRef parent;
    if (LONG status = startOpening(key, subKey, result, names, parent); status != ERROR_SUCCESS)
        return status;
    LONG status = ERROR_SUCCESS;
    // The new key's path extends the parent's path, one stored name per level.
    KeyRef opened = parent;
    // Access is settled before the lock is taken, so a refused access never touches the tree.
    opened.access = grantAccess(parent, access, status);
    if (status != ERROR_SUCCESS)
        return status;

    const bool parentWritable = mayWrite(parent);
    sim::Registry& registry = machineRegistry();
    const uint64_t now = registry.now();
    bool created = false;
    const bool saved = registry.change([&](sim::RegistryKey& root, sim::RegistryChanges& changes) {
        sim::RegistryKey* current = locate(root, parent, status);
        if (!current)
            return false;
        // Look first, so that refusing a creation leaves the tree untouched.
        size_t existing = 0;
        // Counts how many leading names already exist. Example: names {A,B,C} where only A exists
        // give existing 1, so creation rights are needed. If all three exist, this is a plain open
        // and needs none.
        for (sim::RegistryKey* probe = current; existing < names.size(); ++existing) {
            probe = probe->child(names[existing]);
            if (!probe)
                break;
        }
        if (existing < names.size() && (!(parent.access & KEY_CREATE_SUB_KEY) || !parentWritable)) {
            status = ERROR_ACCESS_DENIED;
            return false;
        }
        for (const std::wstring& name : names) {
            bool createdHere = false;
            sim::RegistryKey& next = current->childOrNew(name, registry.newKeyId(), now, &createdHere);
            // The parent's new time is recorded at opened.path before the child's name is
            // appended, so the parent is written at its own path and the child, below, at its
            // path.
            if (createdHere) {
                current->lastWriteTime = now;
                changes.keyWritten(opened.path, *current);
            }
            created = created || createdHere;
            current = &next;
            opened.path.push_back(next.name);
            if (createdHere)
                changes.keyWritten(opened.path, next);
        }
        opened.id = current->id;
        // A pure open returns false, so opening an existing key never triggers a save.
        return created;
    });
    if (status != ERROR_SUCCESS)
        return status;
    if (created && !saved)
        return ERROR_CANTWRITE;
    *result = addKeyHandle(std::move(opened));
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG openKey(HKEY key, const std::wstring& subKey, REGSAM access, HKEY* result)
{
    std::vector<std::wstring> names;
    KeyRef parent;
    if (LONG status = startOpening(key, subKey, result, names, parent); status != ERROR_SUCCESS)
        return status;
    LONG status = ERROR_SUCCESS;
    KeyRef opened = parent;
    machineRegistry().read([&](const sim::RegistryKey& root) {
        const sim::RegistryKey* current = locate(root, parent, status);
        // Stops at the first missing name. The key's existence is settled before access is
        // granted, so a missing key reports not-found even when the access asked for would be
        // refused.
        for (size_t i = 0; current && i < names.size(); ++i) {
            current = current->child(names[i]);
            if (!current)
                status = ERROR_FILE_NOT_FOUND;
            else
                opened.path.push_back(current->name);
        }
        if (current)
            opened.id = current->id;
    });
    if (status != ERROR_SUCCESS)
        return status;
    opened.access = grantAccess(parent, access, status);
    if (status != ERROR_SUCCESS)
        return status;
    *result = addKeyHandle(std::move(opened));
    return ERROR_SUCCESS;
}

LONG setValue(HKEY key, const std::wstring& name, DWORD type, std::vector<uint8_t> data)
{
    return changeKey(key, KEY_SET_VALUE, [&](sim::RegistryKey& found, const KeyPath& path, sim::RegistryChanges& changes,
                                             bool writable, uint64_t now, bool& changed) {
        // Writability is checked inside the lock even though it was worked out before it.
        if (!writable)
            return LONG{ERROR_ACCESS_DENIED};
        found.setValue(name, type, std::move(data));
        found.lastWriteTime = now;
        changes.valueWritten(path, found, name);
        changed = true;
        return LONG{ERROR_SUCCESS};
    });
}

LONG queryValue(HKEY key, const std::wstring& name, DWORD& type, std::vector<uint8_t>& data)
{
    return withKey(key, KEY_QUERY_VALUE, [&](const sim::RegistryKey& found) {
        const sim::RegistryValue* value = found.value(name);
        if (!value)
            return LONG{ERROR_FILE_NOT_FOUND};
        type = value->type;
        data = value->data;
        return LONG{ERROR_SUCCESS};
    });
}

LONG deleteValue(HKEY key, const std::wstring& name)
{
    return changeKey(key, KEY_SET_VALUE, [&](sim::RegistryKey& found, const KeyPath& path, sim::RegistryChanges& changes,
                                             bool writable, uint64_t now, bool& changed) {
        if (!writable)
            return LONG{ERROR_ACCESS_DENIED};
        // A missing value is reported without a change, so nothing is saved.
        if (!found.removeValue(name))
            return LONG{ERROR_FILE_NOT_FOUND};
        found.lastWriteTime = now;
        changes.valueRemoved(path, found, name);
        changed = true;
        return LONG{ERROR_SUCCESS};
    });
}

LONG deleteKey(HKEY key, const std::wstring& subKey)
{
    std::vector<std::wstring> names;
    if (LONG status = splitSubKey(subKey, names); status != ERROR_SUCCESS)
        return status;
    if (names.empty())
        return ERROR_ACCESS_DENIED; // a hive or the key of the handle itself is not deleted this way
    return changeKey(key, 0, [&](sim::RegistryKey& found, const KeyPath& path, sim::RegistryChanges& changes,
                                 bool writable, uint64_t now, bool& changed) {
        KeyPath targetPath = path;
        sim::RegistryKey* parent = &found;
        // Walks to the parent of the last name, adding each stored name to the path recorded for
        // the change.
        for (size_t i = 0; i + 1 < names.size(); ++i) {
            parent = parent->child(names[i]);
            if (!parent)
                return LONG{ERROR_FILE_NOT_FOUND};
            targetPath.push_back(parent->name);
        }
        const sim::RegistryKey* target = parent->child(names.back());
        if (!target)
            return LONG{ERROR_FILE_NOT_FOUND};
        // A missing key reports not-found before writability is checked. A key that still has sub
        // keys is refused, while deleteTree removes them with it.
        if (!writable || !target->subkeys.empty())
            return LONG{ERROR_ACCESS_DENIED};
        targetPath.push_back(target->name);
        parent->removeChild(names.back());
        parent->lastWriteTime = now;
        // Recorded with the parent, whose lastWriteTime just changed.
        changes.keyRemoved(targetPath, *parent);
        changed = true;
        return LONG{ERROR_SUCCESS};
    });
}

LONG deleteTree(HKEY key, const std::wstring* subKey)
{
    std::vector<std::wstring> names;
    if (subKey) {
        if (LONG status = splitSubKey(*subKey, names); status != ERROR_SUCCESS)
            return status;
    }
    return changeKey(key, 0, [&](sim::RegistryKey& found, const KeyPath& path, sim::RegistryChanges& changes,
                                 bool writable, uint64_t now, bool& changed) {
        // Unlike deleteKey, writability here is checked before the target is looked up.
        if (!writable)
            return LONG{ERROR_ACCESS_DENIED};
        if (names.empty()) {
            // Without a sub-key the key stays and loses everything below it.
            changed = !found.values.empty() || !found.subkeys.empty();
            found.values.clear();
            found.subkeys.clear();
            found.lastWriteTime = now;
            changes.keyCleared(path, found);
            return LONG{ERROR_SUCCESS};
        }
        KeyPath targetPath = path;
        sim::RegistryKey* parent = &found;
        for (size_t i = 0; i + 1 < names.size(); ++i) {
            parent = parent->child(names[i]);
            if (!parent)
                return LONG{ERROR_FILE_NOT_FOUND};
            targetPath.push_back(parent->name);
        }
        const sim::RegistryKey* target = parent->child(names.back());
        if (!target)
            return LONG{ERROR_FILE_NOT_FOUND};
        targetPath.push_back(target->name);
        parent->removeChild(names.back());
        parent->lastWriteTime = now;
        changes.keyRemoved(targetPath, *parent);
        changed = true;
        return LONG{ERROR_SUCCESS};
    });
}

LONG queryInfo(HKEY key, KeyInfo& info)
{
    // Copies names and data out so that reportKeyInfo can work out lengths after the lock is
    // released.
    return withKey(key, KEY_QUERY_VALUE, [&](const sim::RegistryKey& found) {
        for (const auto& entry : found.subkeys)
            info.subKeyNames.push_back(entry.second.name);
        for (const sim::RegistryValue& value : found.values) {
            info.valueNames.push_back(value.name);
            info.valueData.emplace_back(value.type, value.data);
        }
        info.lastWriteTime = fileTime(found.lastWriteTime);
        return LONG{ERROR_SUCCESS};
    });
}

namespace {

DWORD nameLength(const std::wstring& name, TextForm form)
{
    // ANSI lengths count UTF-8 bytes. Example: "é" is 1 wide character but 2 bytes.
    return static_cast<DWORD>(form == TextForm::Ansi ? sim::toUtf8(name).size() : name.size());
}

DWORD longestName(const std::vector<std::wstring>& names, TextForm form)
{
    DWORD longest = 0;
    for (const std::wstring& name : names)
        longest = std::max(longest, nameLength(name, form));
    return longest;
}

} // namespace

LONG reportKeyInfo(HKEY key, TextForm form, LPSTR ansiClass, LPWSTR wideClass, LPDWORD classLength, LPDWORD subKeys,
                   LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                   LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime)
{
    KeyInfo info;
    if (LONG status = queryInfo(key, info); status != ERROR_SUCCESS)
        return status;
    // The class buffer is cleared only when there is room in it, while *classLength is always set
    // to 0.
    if (classLength && *classLength > 0) {
        if (ansiClass)
            ansiClass[0] = 0;
        if (wideClass)
            wideClass[0] = 0;
    }
    if (classLength)
        *classLength = 0;
    if (subKeys)
        *subKeys = static_cast<DWORD>(info.subKeyNames.size());
    if (maxSubKeyLength)
        *maxSubKeyLength = longestName(info.subKeyNames, form);
    if (maxClassLength)
        *maxClassLength = 0;
    if (values)
        *values = static_cast<DWORD>(info.valueNames.size());
    if (maxValueNameLength)
        *maxValueNameLength = longestName(info.valueNames, form);
    if (maxValueLength) {
        // In the caller's form: a string's WCHARs take more bytes here than in the registry.
        DWORD largest = 0;
        // Example: a REG_SZ "ab" stored as 4 UTF-16LE bytes counts 2*sizeof(wchar_t) bytes for
        // Wide and 2 bytes for Ansi.
        for (const auto& [type, data] : info.valueData)
            largest = std::max(largest, static_cast<DWORD>(toCaller(type, data, form).size()));
        *maxValueLength = largest;
    }
    if (securityDescriptorSize)
        *securityDescriptorSize = 0;
    if (lastWriteTime)
        *lastWriteTime = info.lastWriteTime;
    return ERROR_SUCCESS;
}

LONG enumKey(HKEY key, DWORD index, std::wstring& name, FILETIME& lastWriteTime)
{
    return withKey(key, KEY_ENUMERATE_SUB_KEYS, [&](const sim::RegistryKey& found) {
        if (index >= found.subkeys.size())
            return LONG{ERROR_NO_MORE_ITEMS};
        // The subkeys container has no index, so this walks index entries from its start and
        // follows its iteration order.
        const sim::RegistryKey& child = std::next(found.subkeys.begin(), index)->second;
        name = child.name;
        lastWriteTime = fileTime(child.lastWriteTime);
        return LONG{ERROR_SUCCESS};
    });
}

LONG enumValue(HKEY key, DWORD index, std::wstring& name, DWORD& type, std::vector<uint8_t>& data)
{
    return withKey(key, KEY_QUERY_VALUE, [&](const sim::RegistryKey& found) {
        if (index >= found.values.size())
            return LONG{ERROR_NO_MORE_ITEMS};
        // Values are held in order, so an index reaches a value directly.
        const sim::RegistryValue& value = found.values[index];
        name = value.name;
        type = value.type;
        data = value.data;
        return LONG{ERROR_SUCCESS};
    });
}

LONG copyData(const std::vector<uint8_t>& bytes, LPBYTE data, LPDWORD size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    // With no size pointer there is nothing to report, and the call succeeds.
    if (!size)
        return ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(bytes.size());
    if (data) {
        // A short buffer is left untouched and learns the size it needs.
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (needed)
            std::memcpy(data, bytes.data(), needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
}

} // namespace win32::registry
