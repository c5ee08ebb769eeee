/*
 * Implements the pivot fixture. It builds the two-monitor desk, records rotation and auto-pivot
 * announcements under a mutex, and starts the product with the chosen pivot class, then waits
 * until the pivot and DDC plug-ins both run. Polls and re-enumeration go through work operations
 * that are awaited to completion. VCP 0xAA reads are counted from the simulated I2C bus log. start
 * must have run before ddc, pivot, poll, reEnumerate or activeDisplays, since these dereference
 * product_ and pivot_ unchecked. The destructor detaches the hidden window from the product before
 * stopping it.
 */
#include "PivotFixture.h"

#include "support/MonitorSource.h"
#include "support/TestEdids.h"
#include "support/WaitUntil.h"

#include <AutoPivotPollingJob.h>
#include <DataEventArgs.h>
#include <DdcPlugin.h>
#include <IDisplay.h>
#include <PivotPlugin_TAVO.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <sim/Displays.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/ddcci/DdcCiResponder.h>

#include <stdexcept>

namespace test {

namespace {

// The 7-bit I2C address DDC/CI monitors answer on; only writes to it count as orientation reads.
constexpr uint8_t kDdcCiAddress = 0x37;

// A real EDID whose monitor-name descriptor says `name`.
std::string edidNamed(const std::string& source, const std::string& name)
{
    // The checksum is mended after the rename because the new name changes bytes the checksum
    // covers.
    std::vector<unsigned char> edid = edidBytes(source);
    renameEdid(edid, name);
    mendEdidChecksum(edid);
    return edidHexOf(edid);
}

} // namespace

// Static, so the count spans every RefusingDisplays instance; tests set it to 0 themselves before
// starting.
std::atomic<int> RefusingDisplays::rotationRequests{0};

std::string pivotDeskDescription()
{
    // The brand monitor lists AA values F0 to F3 and starts at 241; the plain one lists 01 to 04
    // and starts at 1. Both AA controls are read-only, so only turn changes them.
    return R"(<machine name="pivot-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="2">
    <monitor id="brand" output="displayport" mode="1920x1080@60">
      <edid>)" + edidNamed("021_Dell_DEL40EE", "TAVO QXM27") + R"(</edid>
      <modes>1920x1080@60</modes>
      <ddcci vcp-version="2.2">
        <capabilities>(prot(monitor)type(LCD)model(QXM27)vcp(10 AA(F0 F1 F2 F3) DF)mccs_ver(2.2))</capabilities>
        <vcp code="10" max="100" current="50"/>
        <vcp code="AA" kind="non-continuous" max="0xFF" current="241" read-only="true"/>
      </ddcci>
    </monitor>
    <monitor id="plain" output="hdmi" mode="1920x1080@60">
      <edid>)" + edidHex("030_AOC_AOC2701") + R"(</edid>
      <modes>1920x1080@60</modes>
      <ddcci vcp-version="2.2">
        <capabilities>(prot(monitor)model(Q27)vcp(10 AA(01 02 03 04) DF)mccs_ver(2.2))</capabilities>
        <vcp code="10" max="100" current="40"/>
        <vcp code="AA" kind="non-continuous" max="0xFF" current="1" read-only="true"/>
      </ddcci>
    </monitor>
  </adapter>
</displays></machine>)";
}

void PivotEvents::onSystemEvent(int id, VMK::SystemEventArgs* args)
{
    if (id != VMK::kDisplayRotationChanged)
        return;
    // The angle travels in lParam; args of any other type are recorded as -1.
    const auto* notification = dynamic_cast<const VMK::WmNotificationArgs*>(args);
    std::lock_guard lock(mutex_);
    // The machine clock's time, so a test can compare it with the machine's display change times;
    // the brand test expects at least 200 ms between them.
    rotations_.push_back(Rotation{notification ? notification->lParam : -1, sim::Machine::current().clock().nowMs()});
}

void PivotEvents::onDataEvent(int id, VMK::DataEventArgs* args)
{
    // Only the pivot plug-in's auto-pivot key counts; null args and other keys are ignored.
    if (id != VMK::kPivotPluginId || args == nullptr || args->key != VMK::PivotPlugin::kAutoPivotChangedKey)
        return;
    std::lock_guard lock(mutex_);
    ++autoPivotChanges_;
}

std::vector<PivotEvents::Rotation> PivotEvents::rotations() const
{
    std::lock_guard lock(mutex_);
    // A copy, so callers inspect the list without holding the lock.
    return rotations_;
}

int PivotEvents::autoPivotChanges() const
{
    std::lock_guard lock(mutex_);
    return autoPivotChanges_;
}

void PivotEvents::clear()
{
    std::lock_guard lock(mutex_);
    rotations_.clear();
    autoPivotChanges_ = 0;
}

VMK::ProductBuilders withBaseDdc(VMK::ProductBuilders builders)
{
    // Replaces whatever DDC builder the caller passed with the base class.
    builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<VMK::DdcPlugin>();
    return builders;
}

PivotTest::~PivotTest()
{
    // product_ is null if start never ran. The window loses its product pointer before the product
    // stops.
    if (hidden_)
        hidden_->setProduct(nullptr);
    if (product_)
        product_->stop();
    product_.reset();
}

void PivotTest::startProduct(PivotKind kind, VMK::ProductBuilders builders)
{
    // With no app there is no hidden window.
    start(nullptr, kind, std::move(builders));
}

void PivotTest::startProductWithTimers(PivotKind kind)
{
    // The window comes first because the app is given its window.
    hidden_ = std::make_unique<StandInHiddenWindow>();
    app_ = std::make_unique<StandInApp>(hidden_->window());
    start(app_.get(), kind, VMK::productBuilders());
}

void PivotTest::start(VMK::IApp* app, PivotKind kind, VMK::ProductBuilders builders)
{
    // For Brand the builders' own pivot plug-in stays; the check below expects it to be
    // PivotPlugin_TAVO.
    if (kind == PivotKind::Base)
        builders.plugins[VMK::kPivotPluginId] = VMK::pluginBuilderOf<VMK::PivotPlugin>();
    product_ = std::make_unique<VMK::Product>(app, nullptr, std::move(builders));
    if (hidden_)
        hidden_->setProduct(product_.get());
    product_->start();
    // The listeners are added after start, and both go to the same events object.
    product_->addListener(VMK::kSystemEventKind, VMK::kDisplayRotationChanged, static_cast<VMK::ISystemEvent*>(&events));
    product_->addListener(VMK::kDataEventKind, VMK::kPivotPluginId, static_cast<VMK::IDataEvent*>(&events));
    pivot_ = dynamic_cast<VMK::PivotPlugin*>(product_->getPlugin(VMK::kPivotPluginId));
    ASSERT_NE(pivot_, nullptr);
    ASSERT_EQ(dynamic_cast<VMK::PivotPlugin_TAVO*>(pivot_) != nullptr, kind == PivotKind::Brand);
    // Waits until both plug-ins report running, not only the pivot plug-in.
    ASSERT_TRUE(waitUntil([this] {
        return pivot_->getState() == VMK::kPluginRunning &&
               product_->getPlugin(VMK::kDdcPluginId)->getState() == VMK::kPluginRunning;
    }));
}

VMK::IDdc& PivotTest::ddc()
{
    return *dynamic_cast<VMK::IDdc*>(product_->getPlugin(VMK::kDdcPluginId));
}

bool PivotTest::activeDisplays(std::list<VMK::DisplayInfo>& records)
{
    auto* displays = dynamic_cast<VMK::IDisplay*>(product_->getPlugin(VMK::kDisplaysPluginId));
    // False when the displays plug-in is absent or is not an IDisplay; otherwise whatever the
    // enumeration returns.
    return displays != nullptr && displays->getActiveDisplayInfos(records);
}

void PivotTest::reEnumerate()
{
    auto* displays = dynamic_cast<VMK::IDisplay*>(product_->getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(displays, nullptr);
    ASSERT_TRUE(displays->reEnumerate());
    std::shared_ptr<VMK::WorkOperation> token;
    // The DDC enumeration runs after the displays have enumerated anew. Waiting on its token makes
    // the new list visible before the test goes on.
    ASSERT_TRUE(ddc().enumerate(&token, 0));
    ASSERT_TRUE(token);
    token->wait(-1);
}

void PivotTest::poll()
{
    std::shared_ptr<VMK::WorkOperation> token;
    // A fresh polling job runs on the plug-in's thread, and the test checks that it finished with
    // status Done.
    ASSERT_TRUE(pivot().post(std::make_shared<VMK::AutoPivotPollingJob>(&pivot()), &token));
    ASSERT_TRUE(token);
    EXPECT_EQ(token->wait(-1).status(), VMK::WorkResult::kStatusDone);
}

void PivotTest::turn(const std::string& monitor, int code)
{
    sim::DdcCiResponder* responder = machine().component<sim::DdcCiMonitors>().responder(monitor);
    // Throws instead of asserting, because tests call it before startProduct as well. An unknown
    // monitor or a refused value fails the test either way.
    if (responder == nullptr || !responder->userSetValue(0xAA, static_cast<uint16_t>(code)))
        throw std::runtime_error("cannot turn " + monitor);
}

int PivotTest::windowsAngle(const std::string& monitor)
{
    // The orientation index times 90: 1 gives 90 and 3 gives 270.
    return static_cast<int>(sourceSettingsOf(machine(), monitor).orientation) * 90;
}

std::pair<int, int> PivotTest::desktopSize(const std::string& monitor)
{
    const sim::SourceSettings settings = sourceSettingsOf(machine(), monitor);
    // After a quarter turn, a 1920x1080 mode reads 1080x1920.
    return {static_cast<int>(settings.desktopWidth()), static_cast<int>(settings.desktopHeight())};
}

int PivotTest::orientationReads(const std::string& monitor)
{
    return static_cast<int>(orientationReadTimes(monitor).size());
}

std::vector<uint64_t> PivotTest::orientationReadTimes(const std::string& monitor)
{
    std::vector<uint64_t> times;
    // Only the requests are counted, not the replies. Microseconds are truncated to milliseconds,
    // so 2500999 µs counts as 2500.
    for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus(monitor).log()) {
        const std::vector<uint8_t>& bytes = transaction.bytes;
        // 0x51, 0x82, 0x01 (Get VCP), 0xAA, checksum
        if (transaction.address == kDdcCiAddress && transaction.direction == sim::I2cTransaction::Direction::Write &&
            bytes.size() == 5 && bytes[2] == 0x01 && bytes[3] == 0xAA)
            times.push_back(transaction.timeUs / 1000);
    }
    return times;
}

void PivotTest::clearBusLog(const std::string& monitor)
{
    // Clearing the log makes later counts start from zero.
    machine().component<sim::DdcCiMonitors>().bus(monitor).clearLog();
}

} // namespace test
