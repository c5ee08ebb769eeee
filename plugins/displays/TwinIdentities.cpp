#include "TwinIdentities.h"

#include "DisplayIdentity.h"

#include <DebugPrint.h>
#include <IStorage.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace VMK {

namespace {

// A record that came with a device instance.
struct Member {
    DWORD id = 0;
    std::wstring deviceInstance; // "DISPLAY\<model>\<instance>": the name it is remembered by
    std::wstring instance;       // its last part, which a twin's serial carries
    std::wstring remembered;     // the identity stored for it; empty when none
};

std::wstring lastPart(const std::wstring& deviceInstance)
{
    const size_t separator = deviceInstance.rfind(L'\\');
    return separator == std::wstring::npos ? deviceInstance : deviceInstance.substr(separator + 1);
}

// Device instance names are compared as Windows compares them, without regard to case; equal
// names in another case still come out in one order.
bool sortsBefore(const Member& left, const Member& right)
{
    const int folded = _wcsicmp(left.instance.c_str(), right.instance.c_str());
    return folded != 0 ? folded < 0 : left.instance < right.instance;
}

std::wstring twinIdentity(const DisplayInfo& record, const std::wstring& instance)
{
    DisplayInfo twin = record;
    twin.twinInstance = instance;
    return displayUidOf(twin);
}

} // namespace

void TwinIdentities::assign(DisplaySnapshot& snapshot, IStorage* storage)
{
    // Every record with a device instance, grouped by the identity its model id and serial give.
    std::map<std::wstring, std::vector<Member>> groups;
    for (auto& [id, record] : snapshot.records) {
        record.twinInstance.clear();
        const auto found = snapshot.instances.find(id);
        if (found == snapshot.instances.end())
            continue;
        Member member;
        member.id = id;
        member.deviceInstance = found->second;
        member.instance = lastPart(found->second);
        if (storage != nullptr)
            storage->getString(IStorage::kUserScope, member.deviceInstance.c_str(), member.remembered, kSubKey);
        groups[displayUid(record.modelId, record.serialNumber)].push_back(std::move(member));
    }

    for (auto& group : groups) {
        const std::wstring& plain = group.first;
        std::vector<Member>& members = group.second;
        std::sort(members.begin(), members.end(), sortsBefore);
        // A monitor remembered as a twin stays one; a remembered identity of another monitor
        // (another unit of the model on the same port) counts as none.
        std::vector<const Member*> candidates;
        for (const Member& member : members) {
            DisplayInfo& record = snapshot.records[member.id];
            if (!member.remembered.empty() && member.remembered == twinIdentity(record, member.instance))
                record.twinInstance = member.instance;
            else
                candidates.push_back(&member);
        }
        // Of the others, the one that had the plain identity keeps it, else the first.
        // A name of its own: clang 14 captures no structured binding.
        const std::wstring& plainIdentity = plain;
        const auto had = std::find_if(candidates.begin(), candidates.end(), [&plainIdentity](const Member* member) {
            return member->remembered == plainIdentity;
        });
        const Member* keeper = had != candidates.end() ? *had : (candidates.empty() ? nullptr : candidates.front());
        for (const Member* member : candidates) {
            if (member != keeper)
                snapshot.records[member->id].twinInstance = member->instance;
        }

        for (const Member& member : members) {
            const std::wstring identity = displayUidOf(snapshot.records[member.id]);
            if (identity == member.remembered || storage == nullptr)
                continue;
            if (identity != plain)
                DebugPrint(L"DisplaysManager: %ls shares %ls with another monitor; its settings are kept as %ls\n",
                           member.deviceInstance.c_str(), plain.c_str(), identity.c_str());
            if (!storage->setString(IStorage::kUserScope, member.deviceInstance.c_str(), identity, kSubKey))
                DebugPrint(L"DisplaysManager: the identity of %ls could not be remembered\n",
                           member.deviceInstance.c_str());
        }
    }
}

} // namespace VMK
