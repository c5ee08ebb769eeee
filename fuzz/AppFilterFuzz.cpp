// "appsync_filter.xml", the applications the user removed from application sync, as a user's
// disk may hold it: any bytes read as the plug-in reads it, written as it writes it and read
// again, which gives as many entries.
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
    std::set<VMK::AppID, VMK::AppIDKeyOrder> again;
    if (!VMK::WriteFilterFile(kWritten, entries) || VMK::ReadFilterFile(kWritten, again) != VMK::StoreFileRead::Read || again.size() != entries.size())
        std::abort();
    return 0;
}
