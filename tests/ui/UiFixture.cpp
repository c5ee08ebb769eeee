#include "UiFixture.h"

#include <IAppSync.h>

#include "support/CallJob.h"
#include "support/TestEdids.h"

#include <IDdc.h>
#include <IVMKThread.h>
#include <DdcPlugin.h>
#include <ProductBuilders.h>

#include <cstdio>
#include <stdexcept>

namespace test {

std::string uiDeskDescription(const DeskMonitor& changes)
{
    // The desk's monitor always starts from the stored AOC EDID; the changes only rename it or
    // overwrite bytes.
    std::vector<unsigned char> bytes = edidBytes("030_AOC_AOC2701");
    if (!changes.name.empty())
        renameEdid(bytes, changes.name);
    // Overrides run after the rename, so an override of a byte the rename also wrote wins.
    for (const auto& [offset, value] : changes.bytes)
        bytes[offset] = value;
    // Mended after every edit, so renamed or overwritten bytes still leave an EDID with a matching
    // checksum.
    mendEdidChecksum(bytes);
    const std::string edid = edidHexOf(bytes);
    // extraCodes lands inside the vcp(...) group after DF, so " 14" gives vcp(10 12 C9 DF 14);
    // extraVcp adds its vcp elements after C9's.
    return R"(<machine name="ui-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="2">
    <driver-value name="DriverDate">3-21-2024</driver-value>
    <monitor id="main" output="displayport">
      <edid>)" + edid + R"(</edid>
      <ddcci vcp-version="2.2">
        <capabilities>(prot(monitor)type(LCD)model(27G1G4)vcp(10 12 C9 DF )" + changes.extraCodes + R"()mccs_ver(2.2))</capabilities>
        <vcp code="10" max="100" current="40"/>
        <vcp code="12" max="100" current="50"/>
        <vcp code="C9" max="0xFFFF" current="0x0102" read-only="true"/>
        )" + changes.extraVcp + R"(
      </ddcci>
    </monitor>
  </adapter>
</displays></machine>)";
}

FakePreferences::FakePreferences(VMK::IProduct* product) : PlugInBase(product, VMK::kPreferencePluginId) {}

bool FakeZoom::moveWindow(HWND, int x, int y, int width, int height, UINT flags)
{
    // Nothing moves: every request is recorded and reported as done.
    moves.push_back({x, y, width, height, static_cast<int>(flags)});
    return true;
}

int FakeZoom::setZoom(int percent)
{
    // The requested percent is taken as applied and returned unchanged.
    zoomsSet.push_back(percent);
    zoom = percent;
    return zoom;
}

bool RecordingViewModel::getData(std::wstring member, std::wstring& out)
{
    members.push_back(member);
    // Every member gets the same answer_, and each member asked is recorded in order.
    out = answer_;
    return true;
}

bool RecordingViewModel::setData(std::wstring member, const std::wstring&)
{
    members.push_back(member);
    return true;
}

TestDialog::TestDialog(VMK::InProcessPage* page)
    : HtmlDialog(std::unique_ptr<VMK::IHtmlView>(page), nullptr, 1335, 852)
{
}

TestDialog::~TestDialog()
{
    // The dialog owns the presenter made in makePresenter.
    delete presenter_;
}

void TestDialog::makePresenter(VMK::IZoomHelper* zoom)
{
    // Without a zoom helper the presenter keeps its own; messages sent to the window reach it
    // through the handler set below.
    presenter_ = VMK::createPresenter(this);
    if (zoom)
        presenter_->setZoomHelper(zoom);
    setSentMessageHandler([this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        presenter_->handleWindowMessage(window, message, wParam, lParam);
    });
}

BOOL TestDialog::onInitDialog()
{
    using VMK::ExternalType;
    using VMK::ExternalValue;
    auto text = [](const ExternalValue& value) { return value.asText().c_str(); };
    // While presenter_ is null, as before makePresenter, each method answers empty text or false
    // rather than failing the call.
    externalMethods().add(L"getData", {ExternalType::BSTR}, ExternalType::BSTR, [this, text](const auto& arguments) {
        return ExternalValue::text(presenter_ ? presenter_->getdata(text(arguments[0])) : std::wstring());
    });
    externalMethods().add(L"setData", {ExternalType::BSTR, ExternalType::BSTR}, ExternalType::BOOL,
                          [this, text](const auto& arguments) {
                              return ExternalValue::boolean(presenter_ &&
                                                            presenter_->setData(text(arguments[0]), text(arguments[1])));
                          });
    externalMethods().add(L"call", {ExternalType::BSTR, ExternalType::BSTR}, ExternalType::BSTR,
                          [this, text](const auto& arguments) {
                              return ExternalValue::text(
                                  presenter_ ? presenter_->call(text(arguments[0]), text(arguments[1])) : std::wstring());
                          });
    externalMethods().add(L"getCookie", {ExternalType::BSTR}, ExternalType::BSTR, [this, text](const auto& arguments) {
        return ExternalValue::text(presenter_ ? presenter_->getCookie(text(arguments[0])) : std::wstring());
    });
    externalMethods().add(L"setCookie", {ExternalType::BSTR, ExternalType::BSTR}, ExternalType::BOOL,
                          [this, text](const auto& arguments) {
                              return ExternalValue::boolean(
                                  presenter_ && presenter_->setCookie(text(arguments[0]), text(arguments[1])));
                          });
    // Navigates only after all five methods are registered.
    navigate(L"C:\\Program Files\\TAVO Monovue\\ui\\html\\index.html");
    return TRUE;
}

BOOL TestDialog::preTranslateMessage(MSG* message)
{
    // The presenter sees each message first; one it handles goes no further.
    if (presenter_ &&
        presenter_->handleWindowMessage(message->hwnd, message->message, message->wParam, message->lParam))
        return TRUE;
    return HtmlDialog::preTranslateMessage(message);
}

LRESULT TestDialog::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both are only counted; default handling still runs, so a close still closes.
    if (message == WM_SYSCOMMAND)
        systemCommands.push_back(wParam);
    if (message == WM_CLOSE)
        ++closes;
    return HtmlDialog::windowProc(message, wParam, lParam);
}

UiTest::UiTest(std::string description) : MachineTest(kFast, std::move(description))
{
    // The log is read once, at its first line: name it before anything logs.
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue-ui.log");
    // These values are static and shared by every FakePreferences, so each test resets them to
    // opaque and not on top.
    FakePreferences::transparency = 255;
    FakePreferences::alwaysOnTop = false;
}

UiTest::~UiTest()
{
    // Dialogs and their presenters go while the product still runs.
    dialogs_.clear();
    if (product_)
        product_->stop();
    product_.reset();
}

void UiTest::startProduct(DdcKind kind, PreferencesKind preferences,
                          const std::function<void(VMK::ProductBuilders&)>& adjust)
{
    // The order matters: preferences and the DDC choice are applied first, so adjust can override
    // either.
    VMK::ProductBuilders builders = VMK::productBuilders();
    if (preferences == PreferencesKind::StandIn)
        builders.plugins[VMK::kPreferencePluginId] = VMK::pluginBuilderOf<FakePreferences>();
    // With None the DDC plug-in is absent and the function returns right after start, with no
    // waits.
    if (kind == DdcKind::None)
        builders.plugins.erase(VMK::kDdcPluginId);
    // Base swaps in the plain DdcPlugin; Program keeps the product's own builder.
    if (kind == DdcKind::Base)
        builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<VMK::DdcPlugin>();
    if (adjust)
        adjust(builders);
    product_ = std::make_unique<VMK::Product>(productApp, nullptr, builders);
    product_->start();
    if (kind == DdcKind::None)
        return;
    VMK::IPlugin* ddc = product_->getPlugin(VMK::kDdcPluginId);
    ASSERT_NE(ddc, nullptr);
    // The state is polled until running or waitUntil gives up, which fails the test.
    ASSERT_TRUE(waitUntil([ddc] { return ddc->getState() == VMK::kPluginRunning; }));
    // The plug-in turns running inside its enumeration job and announces it from there: a job
    // queued behind it on the DDC thread ends only once those announcements have gone out, so
    // none reaches a dialog the test opens next.
    auto* channel = dynamic_cast<VMK::IDdc*>(ddc);
    ASSERT_NE(channel, nullptr);
    std::shared_ptr<VMK::WorkOperation> token;
    // The job does nothing; its only use is the token, which completes once the DDC thread reaches
    // it.
    channel->post(0, std::make_shared<test::CallJob>([] {}), &token, VMK::IVMKThread::kPostNormal);
    ASSERT_TRUE(token);
    token->wait(-1);
    // Application sync follows the DDC/CI plug-in; once it runs, a dialog opened next hears
    // nothing of its readiness. (A stand-in without application sync's face may never run.)
    VMK::IPlugin* appSync = product_->getPlugin(VMK::kAppSyncPluginId);
    if (dynamic_cast<VMK::IAppSync*>(appSync))
        ASSERT_TRUE(waitUntil([appSync] { return appSync->getState() == VMK::kPluginRunning; }));
}

void UiTest::stopProduct()
{
    dialogs_.clear();
    product_->stop();
    product_.reset();
}

void UiTest::drainWorker()
{
    std::shared_ptr<VMK::WorkOperation> token;
    std::shared_ptr<VMK::IVMKJob> job = std::make_shared<test::CallJob>([] {});
    // Returns once an empty job posted at normal priority has run on the worker.
    ASSERT_TRUE(product_->runOnWorker(&job, &token, VMK::IVMKThread::kPostNormal));
    token->wait(-1);
}

TestDialog& UiTest::openDialog(bool productZoom)
{
    OpenDialog open;
    // The dialog wraps the page in a unique_ptr and so owns it; page() keeps using it through
    // dialogs_.
    open.page = new VMK::InProcessPage();
    open.dialog = std::make_unique<TestDialog>(open.page);
    EXPECT_TRUE(open.dialog->create());
    open.dialog->pumpMessages(); // the page loads
    EXPECT_TRUE(open.page->hasDocument());
    // productZoom true leaves the presenter its own zoom; otherwise a FakeZoom records moves and
    // zooms.
    open.zoom = productZoom ? nullptr : new FakeZoom();
    open.dialog->makePresenter(open.zoom);
    dialogs_.push_back(std::move(open));
    // The dialog lives on the heap, so this reference stays valid when dialogs_ grows.
    return *dialogs_.back().dialog;
}

void UiTest::pump()
{
    for (OpenDialog& open : dialogs_)
        open.dialog->pumpMessages();
}

std::wstring UiTest::external(const std::wstring& method, const std::vector<std::wstring>& arguments)
{
    std::vector<VMK::ExternalValue> values;
    for (const std::wstring& argument : arguments)
        values.push_back(VMK::ExternalValue::text(argument));
    VMK::ExternalValue result;
    // A failure reports only the method name's length.
    EXPECT_EQ(page().callExternal(method, values, result), VMK::ExternalCallStatus::ok) << "external " << method.size();
    // Booleans come back as "true" or "false"; every other kind is read as text.
    if (result.kind() == VMK::ExternalValue::Kind::boolean)
        return result.asBoolean() ? L"true" : L"false";
    return result.asText();
}

std::vector<std::wstring> UiTest::debugLines() const
{
    return sim::Machine::current().debugOutput().lines();
}

} // namespace test
