/*
 * Implements the DDC/CI, displays and storage fakes and the product's plug-in lookup. Writes go
 * through setVcp, which both logs the write and updates the cache that queryVcp reads, so a write
 * becomes visible to later queries, while getVcp only logs the read. Operations on several
 * displays or codes become text lines with the list in brackets. The displays fake matches entries
 * by id, with 0 taking the first active entry.
 */
#include "FakeDdcPlugins.h"

namespace test {
namespace {

// Joins with commas and no spaces: {16, 18} gives "16,18", and an empty list gives "".
std::wstring listText(const std::list<int>& numbers)
{
    std::wstring text;
    for (int number : numbers)
        text += (text.empty() ? L"" : L",") + std::to_wstring(number);
    return text;
}

} // namespace

bool FakeDdc::reset(int display, std::list<int>& codes)
{
    // For example "reset 1 [16,18]".
    calls.push_back(L"reset " + std::to_wstring(display) + L" [" + listText(codes) + L"]");
    return true;
}

bool FakeDdc::refresh(int display, std::list<int>& codes, int mode)
{
    calls.push_back(L"refresh " + std::to_wstring(display) + L" [" + listText(codes) + L"] mode " +
                    std::to_wstring(mode));
    return true;
}

// Counted apart, then handled as an ordinary write, so it can be refused and also appears in
// writes.
bool FakeDdc::setVcpSync(int display, int code, int value)
{
    ++syncWrites;
    return setVcp(display, code, value, nullptr);
}

bool FakeDdc::setVcp(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>*)
{
    // A refused write leaves writes and cache unchanged.
    if (state != VMK::kPluginRunning || !acceptsWrites)
        return false;
    writes.emplace_back(display, code, value);
    // operator[] inserts a zero tuple for a new key, so after writing 50 to an unlisted code
    // queryVcp answers type 0, maximum 0, current 50; an existing entry keeps its type and
    // maximum.
    auto& entry = cache[{display, code}];
    std::get<2>(entry) = value;
    return true;
}

bool FakeDdc::getVcp(int display, int code, int& type, int& maximum, int& current,
                     std::shared_ptr<VMK::WorkOperation>*, int)
{
    // Every read is logged but answers zeros; the cache is not consulted.
    reads.emplace_back(display, code);
    type = maximum = current = 0;
    return true;
}

bool FakeDdc::getVcpValues(int display, int code, std::list<int>& values)
{
    // Cleared first, so a miss leaves the list empty.
    values.clear();
    auto found = listed.find({display, code});
    if (found == listed.end())
        return false;
    values = found->second;
    return true;
}

bool FakeDdc::queryVcp(int display, int code, int& type, int& maximum, int& current)
{
    auto found = cache.find({display, code});
    // A miss leaves type, maximum and current as the caller had them.
    if (found == cache.end())
        return false;
    std::tie(type, maximum, current) = found->second;
    return true;
}

bool FakeDdc::stepVcp(int code, int delta, std::list<int>& displays)
{
    calls.push_back(L"step " + std::to_wstring(code) + L" " + std::to_wstring(delta) + L" [" + listText(displays) + L"]");
    return true;
}

bool FakeDdc::setVcpAll(int code, int value, std::list<int>& displays)
{
    calls.push_back(L"set all " + std::to_wstring(code) + L" " + std::to_wstring(value) + L" [" + listText(displays) +
                    L"]");
    return true;
}

bool FakeDdc::getVcpAll(int code, std::list<int>& displays)
{
    calls.push_back(L"get all " + std::to_wstring(code) + L" [" + listText(displays) + L"]");
    return true;
}

bool FakeDdc::resetAll(int code, std::list<int>& displays)
{
    calls.push_back(L"reset all " + std::to_wstring(code) + L" [" + listText(displays) + L"]");
    return true;
}

bool FakeDisplays::getDisplayInfo(DWORD display, VMK::DisplayInfo& record)
{
    for (const VMK::DisplayInfo& entry : active) {
        // Display 0 takes the first active entry; any other id must match exactly.
        if (display == 0 || static_cast<DWORD>(entry.displayId) == display) {
            record = entry;
            return true;
        }
    }
    return false;
}

bool FakeDisplays::getActiveDisplayInfos(std::list<VMK::DisplayInfo>& records)
{
    records = active;
    return true;
}

void FakeDisplays::add(int id)
{
    VMK::DisplayInfo record;
    record.displayId = id;
    active.push_back(record);
}

bool FakeStorage::setString(int, const wchar_t* name, const std::wstring& value, const wchar_t*)
{
    // As the registry's store: its status left as the last error.
    SetLastError(refusal);
    if (refusal != ERROR_SUCCESS)
        return false;
    strings[name] = value;
    return true;
}

bool FakeStorage::getString(int, const wchar_t* name, std::wstring& value, const wchar_t*)
{
    auto found = strings.find(name);
    if (found == strings.end())
        return false;
    value = found->second;
    return true;
}

VMK::IPlugin* FakeDdcProduct::getPlugin(int id)
{
    // Only these two ids are served; every other id answers null.
    if (id == VMK::kDdcPluginId)
        return &ddc;
    if (id == VMK::kDisplaysPluginId)
        return &displays;
    return nullptr;
}

} // namespace test
