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
    startProduct();
    dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId))->setCurrentDisplay(kViewSonic);
    // The ViewSonic's reads wait behind this until the page has had its first look.
    const auto held = std::make_shared<HoldJob>();
    plugin().post(0, held, nullptr);
    ASSERT_TRUE(held->waitUntilHeld());
    ASSERT_TRUE(plugin().isEnumerating(kViewSonic));
    openDialog();
    page().setAckPatience(std::chrono::seconds(20));
    chromium_->open(page().entryAddress());
    ASSERT_TRUE(chromium_->waitFor("window.monovue.connected() && window.monovueShell.current() !== null"));
    chromium_->evaluate("document.querySelector('#page-list button[data-page=monitor]').click()");

    EXPECT_TRUE(waitForText("brightness-value", "still being read…")) << text("brightness-value");
    EXPECT_EQ(text("contrast-value"), "still being read…");
    EXPECT_EQ(chromium_->evaluate("document.getElementById('brightness').disabled"), true);
    // Preset 1 (sRGB): this monitor offers 5, 6, 8 and 11 only.
    chromium_->evaluate("window.external.setData('ddc.vcp20', '1')");

    held->release();
    ASSERT_TRUE(waitUntil([&] {
        pump();
        return !plugin().isEnumerating(kViewSonic);
    }));
    EXPECT_TRUE(chromium_->waitFor("document.getElementById('status').textContent === "
                                   "'Colour preset was not changed on VG1655: 1 is not one of the values 5, 6, 8, 11.'"))
        << text("status");
    EXPECT_TRUE(chromium_->waitFor("!document.getElementById('brightness').disabled && "
                                   "document.getElementById('brightness-value').textContent === '40'"))
        << text("brightness-value");
}

} // namespace
} // namespace test
