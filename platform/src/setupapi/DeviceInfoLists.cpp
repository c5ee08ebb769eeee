/*
 * Keeps each device information set in one process-wide table keyed by the handle value addList
 * hands out, guarded by a single mutex. devicesOf and deviceOf answer copies, so a set that
 * removeList destroys while a copy is in use leaves that copy intact. deviceOf ties a
 * SP_DEVINFO_DATA back to its entry through the index SetupDiEnumDeviceInfo wrote into it.
 */
#include "DeviceInfoLists.h"

#include <mutex>
#include <unordered_map>

namespace win32::setupapi {
namespace {

struct Lists {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::vector<DeviceInfo>> lists;
    // Handle values start here and only grow by 4, so a destroyed set's value does not come back
    // for a later set.
    uintptr_t nextHandle = 0x00D00004;
};

Lists& lists()
{
    // Allocated once and never deleted, so the table is not destroyed at static destruction and
    // stays usable by calls made during process exit.
    static auto* instance = new Lists;
    return *instance;
}

} // namespace

HDEVINFO addList(std::vector<DeviceInfo> devices)
{
    std::lock_guard lock(lists().mutex);
    const uintptr_t handle = lists().nextHandle;
    lists().nextHandle += 4;
    // Assignment instead of emplace: a value already present would be overwritten, though the
    // growing counter keeps values distinct.
    lists().lists[handle] = std::move(devices);
    return reinterpret_cast<HDEVINFO>(handle);
}

bool removeList(HDEVINFO list)
{
    std::lock_guard lock(lists().mutex);
    return lists().lists.erase(reinterpret_cast<uintptr_t>(list)) != 0;
}

std::optional<std::vector<DeviceInfo>> devicesOf(HDEVINFO list)
{
    std::lock_guard lock(lists().mutex);
    auto found = lists().lists.find(reinterpret_cast<uintptr_t>(list));
    if (found == lists().lists.end())
        return std::nullopt;
    return found->second;
}

std::optional<DeviceInfo> deviceOf(HDEVINFO list, const SP_DEVINFO_DATA* device)
{
    const std::optional<std::vector<DeviceInfo>> devices = devicesOf(list);
    if (!devices) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    // The size check rejects a structure the caller did not initialise for this layout before any
    // of its fields are trusted.
    if (!device || device->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return std::nullopt;
    }
    // Reserved holds the device's place in the list; DevInst must agree with it.
    const size_t index = device->Reserved;
    // For example, a device enumerated at index 2 carries Reserved 2 and DevInst 3; an edited
    // DevInst, or an index past the end of this set, fails with ERROR_INVALID_PARAMETER.
    if (index >= devices->size() || device->DevInst != index + 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return (*devices)[index];
}

} // namespace win32::setupapi
