#include "BrowserFixture.h"

#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

#include <IPlugin.h>
#include <ProductBuilders.h>
#include <ProgramWindows.h>

#include <sim/ddcci/DdcCiMonitors.h>

#include <shellapi.h>
#include <unistd.h>

namespace test {

BrowserTest::~BrowserTest()
{
    dialog_.reset();
    if (hiddenWindow_)
        hiddenWindow_->setProduct(nullptr);
    if (hiddenWindow_ && VMK::g_hiddenWindow.load() == hiddenWindow_->window())
        VMK::g_hiddenWindow = nullptr;
    if (product_)
        onProductsThread([this] { product_->stop(); });
    product_.reset();
    if (!browserProfile_.empty())
        std::filesystem::remove_all(browserProfile_);
}

std::unique_ptr<HeadlessChromium> BrowserTest::startBrowser(std::function<void()> whileWaiting)
{
    const std::optional<std::string> binary = HeadlessChromium::find();
    if (!binary)
        return nullptr;
    browserProfile_ = scratchFolder() / ("monovue-chromium-" + std::to_string(getpid()));
    std::filesystem::create_directories(browserProfile_);
    if (!whileWaiting)
        whileWaiting = [this] { pump(); };
    return std::make_unique<HeadlessChromium>(*binary, browserProfile_, std::move(whileWaiting));
}

std::unique_ptr<browser::BrowserPage> browserPage(const std::wstring& folder)
{
    auto page = std::make_unique<browser::BrowserPage>(folder);
    page->setPageGoneGrace(60 * 60 * 1000);
    return page;
}

void BrowserTest::withHiddenWindow()
{
    hiddenWindow_ = std::make_unique<StandInHiddenWindow>();
    app_ = std::make_unique<StandInApp>(hiddenWindow_->window());
}

void BrowserTest::onProductsThread(const std::function<void()>& work)
{
    if (hiddenWindow_)
        hiddenWindow_->run(work);
    else
        work();
}

void BrowserTest::withTrayIcon()
{
    ASSERT_TRUE(hiddenWindow_);
    hiddenWindow_->run([this] {
        NOTIFYICONDATAW icon{};
        icon.cbSize = sizeof(icon);
        icon.hWnd = hiddenWindow_->window();
        icon.uID = 128;
        icon.uFlags = NIF_TIP;
        wcscpy_s(icon.szTip, std::size(icon.szTip), L"TAVO Monovue");
        Shell_NotifyIconW(NIM_ADD, &icon);
    });
    VMK::g_hiddenWindow = hiddenWindow_->window();
}

void BrowserTest::startProduct(VMK::ProductBuilders builders)
{
    product_ = std::make_unique<VMK::Product>(app_.get(), nullptr, std::move(builders));
    if (hiddenWindow_)
        hiddenWindow_->setProduct(product_.get());
    onProductsThread([this] { product_->start(); });
    VMK::IPlugin* ddc = product_->getPlugin(VMK::kDdcPluginId);
    ASSERT_NE(ddc, nullptr);
    ASSERT_TRUE(waitUntil([ddc] { return ddc->getState() == VMK::kPluginRunning; }));
}

std::unique_ptr<HeadlessChromium> BrowserTest::openMainPageInBrowser()
{
    std::unique_ptr<HeadlessChromium> chromium = startBrowser();
    if (!chromium)
        return nullptr;
    startProduct();
    openDialog();
    page().setAckPatience(std::chrono::seconds(20));
    chromium->open(page().entryAddress());
    return chromium;
}

VMK::CTintwellDlg& BrowserTest::openDialog(std::unique_ptr<VMK::CTintwellDlg> dialog)
{
    dialog_ = dialog ? std::move(dialog) : mainDialog();
    EXPECT_TRUE(dialog_->create());
    EXPECT_FALSE(page().entryAddress().empty());
    return *dialog_;
}

void BrowserTest::pump()
{
    if (dialog_)
        dialog_->pumpMessages();
}

int BrowserTest::dellVcp(unsigned char code)
{
    const auto feature = machine().component<sim::DdcCiMonitors>().responder("dell-s2817q")->feature(code);
    return feature ? static_cast<int>(feature->current) : -1;
}

std::string BrowserTest::buildFolder()
{
    return MONOVUE_BUILD_DIR;
}

} // namespace test
