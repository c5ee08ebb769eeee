// "global_cookies.xml" as a user's disk may hold it: any bytes, read into the pages' cookie
// store as the program reads it at start, written as it is written at exit and read again. What
// was taken survives its own round trip whole.
#include "FuzzMachine.h"

#include <ActionJob_T.h>
#include <IStorage.h>
#include <Product.h>
#include <ProductBuilders.h>
#include <UiServices.h>
#include <WorkOperation.h>
#include <cookies/GlobalCookieStore.h>

#include <sim/Disk.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A product without plug-ins: the cookie file lives in its user data folder.
std::wstring cookieFile()
{
    // The cookie store is made before the product, so that it is still there when the product,
    // ended with the program's other statics, saves the cookies as it stops.
    [[maybe_unused]] static const bool storeFirst = (VMK::GlobalCookieStore::clear(), true);
    static VMK::Product product(nullptr, nullptr, VMK::ProductBuilders{});
    static const std::wstring file = [] {
        product.start();
        // The product reads the cookie file on its worker as it starts: the inputs come once it
        // has, or that read races them for the file.
        std::shared_ptr<VMK::IVMKJob> marker = std::make_shared<VMK::ActionJob_T<bool>>(0, [] { return true; });
        std::shared_ptr<VMK::WorkOperation> token;
        if (!product.runOnWorker(&marker, &token, VMK::IVMKThread::kPostNormal) || !token)
            std::abort();
        token->wait(-1);
        std::wstring folder;
        product.getFolder(VMK::IStorage::kUserDataFolder, folder);
        fuzz::machine().component<sim::Disk>().createFolders(folder);
        return folder + L"\\global_cookies.xml";
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::machine();
    const std::wstring file = cookieFile();
    fuzz::machine().component<sim::Disk>().writeFile(file, std::vector<uint8_t>(data, data + size));
    VMK::GlobalCookieStore::clear();
    if (!VMK::LoadGlobalCookies())
        return 0;
    const VMK::GlobalCookieStore::Entries taken = VMK::GlobalCookieStore::copy();
    if (!VMK::SaveGlobalCookies())
        std::abort();
    VMK::GlobalCookieStore::clear();
    if (!VMK::LoadGlobalCookies() || VMK::GlobalCookieStore::copy() != taken)
        std::abort();
    return 0;
}
