// "appsync_filter.xml", the applications the user removed from application sync, as a user's
// disk may hold it: any bytes read as the plug-in reads it, written as it writes it and read
// again, which gives no more entries; written and read once more, it gives as many.
#include "FuzzMachine.h"

#include <AppFilterList.h>

#include <sim/Disk.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr wchar_t kFile[] = L"C:\\Store\\appsync_filter.xml";
constexpr wchar_t kWritten[] = L"C:\\Store\\appsync_filter_written.xml";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool folder = fuzz::machine().component<sim::Disk>().createFolders(L"C:\\Store");
    (void)folder;
    fuzz::machine().component<sim::Disk>().writeFile(kFile, std::vector<uint8_t>(data, data + size));
    std::set<VMK::AppID, VMK::AppIDKeyOrder> entries;
    if (VMK::ReadFilterFile(kFile, entries) != VMK::StoreFileRead::Read)
        return 0;
    // The file carries every entry as a desktop program ("is_modern_app" 0): the first write
    // makes entries that differed only in that flag one. What was written reads back whole.
    std::set<VMK::AppID, VMK::AppIDKeyOrder> written, again;
    if (!VMK::WriteFilterFile(kWritten, entries) || VMK::ReadFilterFile(kWritten, written) != VMK::StoreFileRead::Read ||
        written.size() > entries.size())
        std::abort();
    if (!VMK::WriteFilterFile(kWritten, written) || VMK::ReadFilterFile(kWritten, again) != VMK::StoreFileRead::Read ||
        again.size() != written.size())
        std::abort();
    return 0;
}
