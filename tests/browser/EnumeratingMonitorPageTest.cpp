// The Monitor page in headless Chromium while its monitor is still being enumerated after the
// DDC/CI plug-in told that it runs: the NVIDIA desk's ViewSonic, 100 ms before each reply, read
// through the display SDK after the others (sim/machines/real-monitors-nvidia.xml).
#include "BrowserFixture.h"
#include "HeadlessChromium.h"
#include "support/BrandDesk.h"
#include "support/HoldJob.h"

#include <DdcPlugin.h>
#include <IDisplay.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace test {
namespace {

constexpr DWORD kViewSonic = 0x10003;

class EnumeratingMonitorPageTest : public BrowserTest {
protected:
    EnumeratingMonitorPageTest() : BrowserTest(nvidiaDeskWithSlowViewSonic(100, true)) {}
    ~EnumeratingMonitorPageTest() override { chromium_.reset(); }

    VMK::DdcPlugin& plugin() { return *dynamic_cast<VMK::DdcPlugin*>(product().getPlugin(VMK::kDdcPluginId)); }
    bool waitForText(const std::string& id, const std::string& wanted)
    {
        return chromium_->waitFor("((e) => e.checkVisibility() && e.innerText === " + nlohmann::json(wanted).dump() +
                                  ")(document.getElementById('" + id + "'))");
    }
    std::string text(const std::string& id)
    {
        return chromium_->evaluate("document.getElementById('" + id + "').textContent").get<std::string>();
    }
    // The Monitor page opened on the ViewSonic while its reads wait behind the returned job, held
    // on the DDC thread until the test lets it go.
    std::shared_ptr<HoldJob> openWhileTheViewSonicIsRead()
    {
        startProduct();
        dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId))->setCurrentDisplay(kViewSonic);
        const auto held = std::make_shared<HoldJob>();
        plugin().post(0, held, nullptr);
        EXPECT_TRUE(held->waitUntilHeld());
        EXPECT_TRUE(plugin().isEnumerating(kViewSonic));
        openDialog();
        page().setAckPatience(std::chrono::seconds(20));
        chromium_->open(page().entryAddress());
        EXPECT_TRUE(chromium_->waitFor("window.monovue.connected() && window.monovueShell.current() !== null"));
        chromium_->evaluate("document.querySelector('#page-list button[data-page=monitor]').click()");
        return held;
    }
    void letTheEnumerationEnd(HoldJob& held)
    {
        held.release();
        ASSERT_TRUE(waitUntil([&] {
            pump();
            return !plugin().isEnumerating(kViewSonic);
        }));
    }

    std::unique_ptr<HeadlessChromium> chromium_;
};

// The first view says the ViewSonic is still being read, not that it lacks its controls; a
// colour preset the page sends meanwhile, which the monitor turns out not to offer, is refused
// once it is read, and the status line names the monitor and the reason. Then the page shows
// what the monitor holds.
TEST_F(EnumeratingMonitorPageTest, TheMonitorIsShownAsBeingReadAndARefusalNamesIt)
{
    chromium_ = startBrowser();
    SKIP_WITHOUT_CHROMIUM(chromium_);
    // The ViewSonic's reads wait until the page has had its first look.
    const auto held = openWhileTheViewSonicIsRead();

    EXPECT_TRUE(waitForText("brightness-value", "still being read…")) << text("brightness-value");
    EXPECT_EQ(text("contrast-value"), "still being read…");
    EXPECT_EQ(chromium_->evaluate("document.getElementById('brightness').disabled"), true);
    // Preset 1 (sRGB): this monitor offers 5, 6, 8 and 11 only.
    chromium_->evaluate("window.external.setData('ddc.vcp20', '1')");

    letTheEnumerationEnd(*held);
    EXPECT_TRUE(chromium_->waitFor("document.getElementById('status').textContent === "
                                   "'Colour preset was not changed on VG1655: 1 is not one of the values 5, 6, 8, 11.'"))
        << text("status");
    EXPECT_TRUE(chromium_->waitFor("!document.getElementById('brightness').disabled && "
                                   "document.getElementById('brightness-value').textContent === '40'"))
        << text("brightness-value");
}

// A preset saved while the monitor is still being read is not saved, and the page says so and
// that it can be once the monitor has been read; then it is.
TEST_F(EnumeratingMonitorPageTest, APresetSavedWhileTheMonitorIsReadIsRefusedAsSuchAndSavedOnceItWasRead)
{
    chromium_ = startBrowser();
    SKIP_WITHOUT_CHROMIUM(chromium_);
    const auto held = openWhileTheViewSonicIsRead();
    ASSERT_TRUE(waitForText("brightness-value", "still being read…")) << text("brightness-value");
    chromium_->click("#preset-name");
    chromium_->command("Input.insertText", {{"text", "Evening"}});
    chromium_->click("#preset-save");
    EXPECT_TRUE(waitForText("preset-answer", "The preset was not saved: the monitor is still being read. It can be "
                                             "saved once it has been read."))
        << text("preset-answer");

    letTheEnumerationEnd(*held);
    ASSERT_TRUE(chromium_->waitFor("!document.getElementById('brightness').disabled")) << text("brightness-value");
    chromium_->click("#preset-save");
    // The ViewSonic takes its time to answer each value: machine time moves while this waits.
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return text("preset-answer") == "Saved the monitor's values.";
    })) << text("preset-answer");
}

} // namespace
} // namespace test
