// "AppsyncConfig.xml" as a user's disk may hold it: any bytes, loaded by the application store,
// saved and loaded again.
#include "ScratchFolder.h"

#include <AppSyncStore.h>

#include <sim/Disk.h>
#include <sim/Machine.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr wchar_t kFolder[] = L"C:\\Store\\";

sim::Machine& machine()
{
    sim::Machine::Options options;
    options.root = fuzz::scratchFolder() / "machine";
    sim::Machine& started = sim::Machine::start(options);
    started.component<sim::Disk>().createFolders(L"C:\\Store");
    return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static sim::Machine& started = machine();
    started.component<sim::Disk>().writeFile(std::wstring(kFolder) + L"AppsyncConfig.xml",
                                             std::vector<uint8_t>(data, data + size));
    VMK::AppSyncStore* store = VMK::AppSyncStore::instance();
    store->setFolder(kFolder);
    store->switchContext(L"JYT27Q (00000001)");
    store->load();
    const int count = store->getCount();
    // What was taken is written as XML the store reads back.
    if (store->save() && (store->load(), store->getCount()) > count)
        std::abort();
    VMK::AppSyncStore::destroy();
    return 0;
}
