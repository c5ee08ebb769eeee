// A page's global cookie through the product: saved to the user's data folder when it changes
// and when the product stops, and read back by the next product.
#include "UiFixture.h"
#include "support/HoldJob.h"
#include "support/XmlText.h"

#include <cookies/Cookies.h>

#include <sim/Disk.h>

#include <optional>

namespace {

class CookiesThroughProductTest : public test::UiTest {
protected:
    void SetUp() override
    {
        startProduct(DdcKind::None);
        drainWorker();
        std::wstring folder;
        product().getFolder(VMK::IStorage::kUserDataFolder, folder);
        file = folder + L"\\global_cookies.xml";
        openDialog();
    }

    sim::Disk& disk() { return machine().component<sim::Disk>(); }

    // The value the file gives `key`; nullopt when the file or the cookie is missing.
    std::optional<std::string> storedValue(const std::string& key)
    {
        const auto bytes = disk().readFile(file);
        if (!bytes)
            return std::nullopt;
        const pugi::xml_document document = test::parsedXml(std::string(bytes->begin(), bytes->end()));
        for (const pugi::xml_node& cookie : document.children("cookie")) {
            if (key == cookie.attribute("key").value())
                return std::string(cookie.attribute("value").value());
        }
        return std::nullopt;
    }

    std::wstring file;
};

TEST_F(CookiesThroughProductTest, AGlobalCookieOutlivesTheProduct)
{
    EXPECT_EQ(external(L"setCookie", {L"theme", L"dark \u00e9"}), L"true");
    EXPECT_EQ(external(L"setCookie", {L"this.tab", L"2"}), L"true");
    stopProduct();
    EXPECT_EQ(storedValue("theme"), "dark \xC3\xA9");
    EXPECT_EQ(storedValue("this.tab"), std::nullopt); // the page's own cookies are never saved

    // A new process starts with an empty store.
    VMK::Cookies().set(L"*", L"");
    startProduct(DdcKind::None);
    drainWorker();
    openDialog();
    EXPECT_EQ(external(L"getCookie", {L"theme"}), L"dark \u00e9");
    EXPECT_EQ(external(L"getCookie", {L"this.tab"}), L"");
}

TEST_F(CookiesThroughProductTest, ABurstOfChangesIsSavedAFewTimesWithTheLastValue)
{
    // The page's changes come faster than the worker saves: here it is busy throughout.
    auto hold = std::make_shared<test::HoldJob>();
    std::shared_ptr<VMK::IVMKJob> job = hold;
    ASSERT_TRUE(product().runOnWorker(&job, nullptr, VMK::IVMKThread::kPostNormal));
    ASSERT_TRUE(hold->waitUntilHeld());
    const uint64_t before = disk().bytesWritten();
    const std::wstring padding(4000, L'p'); // a save's bytes stand out from anything else written
    for (int n = 1; n <= 100; ++n)
        EXPECT_EQ(external(L"setCookie", {L"burst", padding + std::to_wstring(n)}), L"true");
    hold->release();
    drainWorker();

    const auto bytes = disk().readFile(file);
    ASSERT_TRUE(bytes);
    const uint64_t written = disk().bytesWritten() - before;
    EXPECT_GE(written, bytes->size());
    EXPECT_LE(written, 5 * bytes->size()) << written / bytes->size() << " saves";
    EXPECT_EQ(storedValue("burst"), std::string(4000, 'p') + "100");
}

} // namespace
