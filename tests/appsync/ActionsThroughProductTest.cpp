// The action engine and the application store through the program's own DDC/CI and displays
// plug-ins, on the desk of the brand's monitors.
#include "support/BrandDesk.h"
#include "support/DdcWrites.h"
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <AppSyncAction_TAVO.h>
#include <AppSyncStore.h>
#include <IDisplay.h>
#include <Product.h>
#include <ProductBuilders.h>
#include <RecordText.h>

#include <sim/Disk.h>

#include <shlobj.h>

#include <cstring>
#include <string>

namespace {

// Display numbers handed to uidOf and to the engine's apply. The twin test reuses 0x10002 because
// its desk puts the twin where the commercial monitor stood.
constexpr int kGaming = 0x10001;
constexpr int kCommercial = 0x10002;
constexpr int kOther = 0x10003;
// Serves both as the stored record's key and as the application passed to apply, so the engine's
// lookup meets the record under the same text.
constexpr wchar_t kRacer[] = L"c:\\games\\racer\\racer.exe";

// The brand desk with a second gaming monitor of the same EDID (a twin) in the commercial one's place.
std::string twinGamingDesk()
{
    std::string desk = test::brandDesk();
    const size_t gaming = desk.find("<monitor id=\"gaming\"");
    // Searching from the gaming element's start finds that element's own closing tag, and adding
    // the tag's length puts the end just past it. Both monitor ids must be in the brand desk for
    // these offsets to mean anything.
    const size_t gamingEnd = desk.find("</monitor>", gaming) + std::strlen("</monitor>");
    const size_t commercial = desk.find("<monitor id=\"commercial\"");
    const size_t commercialEnd = desk.find("</monitor>", commercial) + std::strlen("</monitor>");
    std::string twin = desk.substr(gaming, gamingEnd - gaming);
    // Only the id in the opening tag changes, so the twin keeps every other byte of the gaming
    // monitor, its EDID included.
    twin.replace(0, std::strlen("<monitor id=\"gaming\""), "<monitor id=\"twin\"");
    // Replacing the commercial element in place keeps its position in the desk, which is why the
    // twin answers to the commercial monitor's number.
    return desk.replace(commercial, commercialEnd - commercial, twin);
}

// Runs a full Product on the simulated machine with the AppSync plug-in taken out, so that only
// the tests call the action engine and the store.
class ActionsThroughProductTest : public test::MachineTest {
protected:
    explicit ActionsThroughProductTest(const std::string& description = test::brandDesk())
        : MachineTest(kFast, description)
    {
        // The engine and the store on their own, without the plug-in that would drive them.
        VMK::ProductBuilders builders = VMK::productBuilders();
        builders.plugins.erase(VMK::kAppSyncPluginId);
        product = std::make_unique<VMK::Product>(nullptr, nullptr, builders);
        product->start();
        VMK::IPlugin* ddc = product->getPlugin(VMK::kDdcPluginId);
        // The engine's mode writes go through the DDC plug-in, so the fixture waits for that
        // plug-in to run before any test applies an action.
        EXPECT_TRUE(test::waitUntil([ddc] { return ddc->getState() == VMK::kPluginRunning; }));
        wchar_t local[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local);
        // Ends in a backslash, so file names are appended to it directly, as the tests below do.
        folder = std::wstring(local) + L"\\Vellmark\\Tintwell\\Tavo1.0.0.1\\";
        // The trailing backslash is dropped for createFolders.
        machine().component<sim::Disk>().createFolders(folder.substr(0, folder.size() - 1));
    }
    ~ActionsThroughProductTest() override
    {
        // The store singleton was attached to this product, so it is destroyed before the product
        // stops. destroy also lets the next instance() start from a new store.
        VMK::AppSyncStore::destroy();
        product->stop();
    }

    VMK::AppSyncStore& openStore()
    {
        VMK::AppSyncStore& store = *VMK::AppSyncStore::instance();
        store.attach(product.get());
        store.setFolder(folder);
        // attach and setFolder come before the first switchContext, because switching reads and
        // writes the store's files in that folder.
        store.switchContext(uidOf(kGaming));
        return store;
    }
    std::wstring uidOf(int display)
    {
        auto* displays = dynamic_cast<VMK::IDisplay*>(product->getPlugin(VMK::kDisplaysPluginId));
        VMK::DisplayInfo info;
        std::wstring uid;
        // An unknown display or a missing displays plug-in leaves the uid empty, so two failed
        // lookups would compare equal.
        if (displays != nullptr && displays->getDisplayInfo(static_cast<DWORD>(display), info))
            displays->getUid(info, uid);
        return uid;
    }
    // The values of VCP 0xDC (colour mode) the monitor was sent.
    static std::vector<int> modesWritten(const std::string& id) { return test::vcpValuesSent(id, 0xDC); }

    std::unique_ptr<VMK::Product> product;
    std::wstring folder;
};

TEST_F(ActionsThroughProductTest, AStoredModeReachesOnlyTheMonitorItWasChosenFor)
{
    // The store opens in the gaming monitor's context, so the record below is stored for that
    // display only.
    VMK::AppSyncStore& store = openStore();
    VMK::AppTuningRecord racer;
    racer.size = VMK::kAppTuningRecordSize;
    VMK::SetRecordText(racer.key, kRacer);
    VMK::SetRecordText(racer.name, L"Racer");
    VMK::SetRecordText(racer.action, L"Racing");
    ASSERT_TRUE(store.update(racer));

    VMK::AppSyncAction_TAVO engine(product.get());
    engine.selectModeTable(1);
    // All three displays are offered, but only the gaming one has a stored action for this key.
    EXPECT_TRUE(engine.apply({kGaming, kCommercial, kOther}, kRacer));
    // DDC writes arrive asynchronously, so the test waits for the first one before it checks every
    // monitor.
    ASSERT_TRUE(test::waitUntil([&] { return !modesWritten("gaming").empty(); }));
    EXPECT_EQ(modesWritten("gaming"), std::vector<int>{17});
    EXPECT_TRUE(modesWritten("commercial").empty()) << "nothing stored in its context";
    EXPECT_TRUE(modesWritten("other").empty());

    ASSERT_TRUE(engine.setRestoreAction(0, L"FPS"));
    // restoreAll(0) sends the restore action's value after Racing's, which makes the gaming
    // monitor's sequence 17 then 19.
    EXPECT_TRUE(engine.restoreAll(0));
    ASSERT_TRUE(test::waitUntil([&] { return modesWritten("gaming").size() == 2; }));
    EXPECT_EQ(modesWritten("gaming"), (std::vector<int>{17, 19}));
    EXPECT_TRUE(modesWritten("other").empty()) << "no application key";

    ASSERT_TRUE(store.save());
    // Destroying the singleton and reopening shows that the action comes from the files save
    // wrote, not from memory.
    VMK::AppSyncStore::destroy();
    std::wstring action;
    EXPECT_TRUE(openStore().lookupAction(uidOf(kGaming), kRacer, action));
    EXPECT_EQ(action, L"Racing") << "a new store reads the files back";
    EXPECT_NE(GetFileAttributesW((folder + L"AppsyncConfig.xml").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW((folder + uidOf(kGaming) + L"_appsyncAction.cfg").c_str()), INVALID_FILE_ATTRIBUTES);
}

class TwinActionsThroughProductTest : public ActionsThroughProductTest {
protected:
    TwinActionsThroughProductTest() : ActionsThroughProductTest(twinGamingDesk()) {}
};

TEST_F(TwinActionsThroughProductTest, AModeStoredForOneTwinReachesOnlyThatTwin)
{
    // Same number as kCommercial, because the twin desk put the twin in the commercial monitor's
    // place.
    constexpr int kTwin = 0x10002;
    // Identical EDIDs must still give two uids, or the two contexts below would be one.
    ASSERT_NE(uidOf(kTwin), uidOf(kGaming));
    VMK::AppSyncStore& store = openStore();
    // openStore entered the gaming context. Switching to the twin's context stores the record
    // under the twin's uid only.
    store.switchContext(uidOf(kTwin));
    VMK::AppTuningRecord racer;
    racer.size = VMK::kAppTuningRecordSize;
    VMK::SetRecordText(racer.key, kRacer);
    VMK::SetRecordText(racer.name, L"Racer");
    VMK::SetRecordText(racer.action, L"Racing");
    ASSERT_TRUE(store.update(racer));

    VMK::AppSyncAction_TAVO engine(product.get());
    engine.selectModeTable(1);
    EXPECT_TRUE(engine.apply({kGaming, kTwin}, kRacer));
    ASSERT_TRUE(test::waitUntil([&] { return !modesWritten("twin").empty(); }));
    EXPECT_EQ(modesWritten("twin"), std::vector<int>{17});
    EXPECT_TRUE(modesWritten("gaming").empty()) << "nothing stored under its own identity";

    ASSERT_TRUE(store.save());
    EXPECT_NE(GetFileAttributesW((folder + uidOf(kTwin) + L"_appsyncAction.cfg").c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
