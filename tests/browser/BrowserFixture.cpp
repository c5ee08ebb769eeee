#include "BrowserFixture.h"

#include "support/WaitUntil.h"

#include <IPlugin.h>
#include <ProductBuilders.h>

#include <sim/ddcci/DdcCiMonitors.h>

namespace test {

BrowserTest::~BrowserTest()
{
    dialog_.reset();
    if (product_)
        product_->stop();
    product_.reset();
}

void BrowserTest::startProduct(VMK::ProductBuilders builders)
{
    product_ = std::make_unique<VMK::Product>(nullptr, nullptr, std::move(builders));
    product_->start();
    VMK::IPlugin* ddc = product_->getPlugin(VMK::kDdcPluginId);
    ASSERT_NE(ddc, nullptr);
    ASSERT_TRUE(waitUntil([ddc] { return ddc->getState() == VMK::kPluginRunning; }));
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
