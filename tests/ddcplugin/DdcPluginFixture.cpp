/*
 * Describes the shared desk and builders for the DDC/CI plug-in tests, records the plug-in's VCP,
 * support and state events, and runs the program's product on the simulated machine. Each recorder
 * guards its own vector with a mutex, because the product pushes events from its threads while the
 * test thread reads them. start builds an ObservedProduct whose bus hook adds the three recorders,
 * then starts it and, by default, waits for the plug-in to run and drains the DDC thread. The
 * bus-log helpers turn a monitor's I2C writes into Request records, which setVcpOf and getVcpOf
 * filter by opcode and code.
 */
#include "DdcPluginFixture.h"

#include "support/TestEdids.h"

#include <DdcSupportEventArgs.h>

#include <IExecute.h>
#include <ProductBuilders.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <stdexcept>

namespace test {

namespace {

// The address requests() keeps writes to, and the one silence and reconnect detach and attach the
// responder at.
constexpr uint8_t kDdcCiAddress = 0x37;

} // namespace

std::string ddcPluginDeskDescription()
{
    // The EDIDs are spliced in as hex from the named test EDIDs. "left" lists 60 in its
    // capabilities but has no 60 entry in its VCP table, and it holds 16 without listing it.
    return R"(<machine name="ddc-plugin-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="3">
    <monitor id="left" output="displayport">
      <edid>)" + edidHex("021_Dell_DEL40EE") + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>(prot(monitor)type(LCD)model(P2414H)vcp(02 04 05 08 10 12 14(05 08 0B 0C) 60(01 03 0F) C9 DF)mccs_ver(2.1))</capabilities>
        <vcp code="04" momentary="true" busy-ms="500"/>
        <vcp code="05" momentary="true"/>
        <vcp code="08" momentary="true"/>
        <vcp code="10" max="100" current="75"/>
        <vcp code="12" max="100" current="50"/>
        <vcp code="14" kind="non-continuous" max="0x0C" current="0x05" values="05 08 0B 0C"/>
        <vcp code="16" max="100" current="90"/>
        <vcp code="C9" max="0xFFFF" current="0x0102" read-only="true"/>
      </ddcci>
    </monitor>
    <monitor id="right" output="hdmi">
      <edid>)" + edidHex("030_AOC_AOC2701") + R"(</edid>
      <ddcci vcp-version="2.2">
        <capabilities>(prot(monitor)model(Q27)vcp(10 12 DF)mccs_ver(2.2))</capabilities>
        <vcp code="10" max="50" current="20"/>
        <vcp code="12" max="100" current="40"/>
      </ddcci>
    </monitor>
    <monitor id="mute" output="hdmi">
      <edid>)" + edidHex("055_AOC_AOC2270") + R"(</edid>
    </monitor>
  </adapter>
</displays></machine>)";
}

VMK::ProductBuilders baseDdcBuilders()
{
    // Only the kDdcPluginId entry is replaced, so every other plug-in is built as the product
    // builds it.
    VMK::ProductBuilders builders = VMK::productBuilders();
    builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<VMK::DdcPlugin>();
    return builders;
}

void VcpEventLog::onDataEvent(int id, VMK::DataEventArgs* args)
{
    // The cast drops events carrying other argument kinds, and the id check drops other plug-ins'
    // data events.
    const auto* vcp = dynamic_cast<const VMK::VcpEventArgs*>(args);
    if (id != VMK::kDdcPluginId || vcp == nullptr)
        return;
    std::lock_guard lock(mutex_);
    // Stamped with the simulated clock, so times compare with the machine's own and not with wall
    // time.
    events_.push_back(VcpEvent{vcp->key, vcp->display, vcp->code, vcp->type, vcp->maximum, vcp->current,
                               sim::Machine::current().clock().nowMs()});
}

std::vector<VcpEvent> VcpEventLog::events() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller iterates without holding the lock while new events arrive.
    return events_;
}

std::vector<VcpEvent> VcpEventLog::events(const std::wstring& key) const
{
    std::vector<VcpEvent> found;
    // Filters a copy taken under the lock, so it needs no lock itself; an event that arrives
    // afterwards is not in the result.
    for (const VcpEvent& event : events())
        if (event.key == key)
            found.push_back(event);
    return found;
}

void VcpEventLog::clear()
{
    std::lock_guard lock(mutex_);
    events_.clear();
}

void SupportEventLog::onDataEvent(int id, VMK::DataEventArgs* args)
{
    const auto* change = dynamic_cast<const VMK::DdcSupportEventArgs*>(args);
    if (id != VMK::kDdcPluginId || change == nullptr)
        return;
    std::lock_guard lock(mutex_);
    events_.emplace_back(change->display, change->supported);
}

std::vector<std::pair<int, bool>> SupportEventLog::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

void PluginStateLog::onPluginEvent(int pluginId, int state)
{
    if (pluginId != VMK::kDdcPluginId)
        return;
    std::lock_guard lock(mutex_);
    // states_ and timesMs_ grow together under one lock, so index i pairs a state with its time;
    // clear() empties both for the same reason.
    states_.push_back(state);
    timesMs_.push_back(sim::Machine::current().clock().nowMs());
}

std::optional<uint64_t> PluginStateLog::firstAtMs(int state) const
{
    std::lock_guard lock(mutex_);
    // Scans from the front, so it returns the earliest time. For example, states {1, 3, 3} at
    // times {0, 5, 9} give firstAtMs(3) == 5.
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i] == state)
            return timesMs_[i];
    return std::nullopt;
}

std::vector<int> PluginStateLog::states() const
{
    std::lock_guard lock(mutex_);
    return states_;
}

void PluginStateLog::clear()
{
    std::lock_guard lock(mutex_);
    states_.clear();
    timesMs_.clear();
}

ObservedProduct::ObservedProduct(VMK::IApp* app, std::function<void(VMK::IProduct&)> onBus,
                                 VMK::ProductBuilders builders)
    : Product(app, nullptr, std::move(builders)), onBus_(std::move(onBus))
{
}

void ObservedProduct::initialize()
{
    // onBus_ runs after the base initialize, so listeners are added to the bus it set up; an empty
    // hook is skipped.
    Product::initialize();
    if (onBus_)
        onBus_(*this);
}

DdcPluginTest::DdcPluginTest(std::string description, double speed, VMK::ProductBuilders builders)
    : MachineTest(speed, std::move(description)), builders_(std::move(builders))
{
}

DdcPluginTest::~DdcPluginTest()
{
    // The hidden window is cut loose from the product before the product stops and is destroyed.
    if (hidden_)
        hidden_->setProduct(nullptr);
    if (product_)
        product_->stop();
    product_.reset();
}

void DdcPluginTest::startProduct()
{
    // A null app means the product has no hidden window and runs no timers.
    start(nullptr);
}

void DdcPluginTest::startProductWithoutWaiting()
{
    start(nullptr, false);
}

void DdcPluginTest::startProductWithTimers()
{
    hidden_ = std::make_unique<StandInHiddenWindow>();
    // The app takes the hidden window, so the product's timers run on that window's thread.
    app_ = std::make_unique<StandInApp>(hidden_->window());
    start(app_.get());
}

void DdcPluginTest::start(VMK::IApp* app, bool wait)
{
    // The recorders are added in the bus hook rather than after start, so events announced while
    // starting are captured too.
    product_ = std::make_unique<ObservedProduct>(app, [this](VMK::IProduct& product) {
        product.addListener(VMK::kDataEventKind, VMK::kDdcPluginId, &vcpEvents);
        product.addListener(VMK::kDataEventKind, VMK::kDdcPluginId, &supportEvents);
        product.addListener(VMK::kPluginEventKind, VMK::kDdcPluginId, &pluginStates);
    }, builders_);
    if (hidden_)
        hidden_->setProduct(product_.get());
    product_->start();
    plugin_ = dynamic_cast<VMK::DdcPlugin*>(product_->getPlugin(VMK::kDdcPluginId));
    // On failure the assertion returns from start, and plugin_ stays null.
    ASSERT_NE(plugin_, nullptr);
    if (!wait)
        return;
    // waitUntil gives false if the plug-in never reaches running within its limit.
    ASSERT_TRUE(waitUntil([this] { return plugin_->getState() == VMK::kPluginRunning; }));
    // Running is set inside the enumeration job, before its second announcement goes out.
    drainDdcThread();
}

void DdcPluginTest::onDdcThread(std::function<void()> call)
{
    std::shared_ptr<VMK::WorkOperation> token;
    // Posted at priority, so the call runs ahead of queued normal work; wait(-1) blocks without a
    // limit.
    ddc().post(0, std::make_shared<CallJob>(std::move(call)), &token, VMK::IVMKThread::kPostPriority);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->wait(-1).status(), VMK::WorkResult::kStatusDone);
}

std::shared_ptr<HoldJob> DdcPluginTest::holdDdcThread()
{
    auto hold = std::make_shared<HoldJob>();
    std::shared_ptr<VMK::WorkOperation> token;
    // Posted at priority so it takes the thread ahead of queued normal jobs. waitUntilHeld
    // confirms the thread is inside it before the caller gets it to release.
    ddc().post(0, hold, &token, VMK::IVMKThread::kPostPriority);
    EXPECT_TRUE(token);
    EXPECT_TRUE(hold->waitUntilHeld());
    return hold;
}

void DdcPluginTest::drainDdcThread()
{
    // Behind everything queued, in both lanes.
    std::shared_ptr<VMK::WorkOperation> token;
    ddc().post(0, std::make_shared<CallJob>([] {}), &token, VMK::IVMKThread::kPostNormal);
    ASSERT_TRUE(token);
    token->wait(-1);
}

void DdcPluginTest::readIntoCache(int display, int code)
{
    int type = 0, maximum = 0, current = 0;
    // Called only for the read's side effect, and the value is discarded.
    ASSERT_TRUE(ddc().getVcpSync(display, code, type, maximum, current));
}

std::optional<bool> DdcPluginTest::ddcSupport(int display)
{
    void* part = nullptr;
    bool supported = false;
    // Fails when the plug-in exposes no IDdcSupport or has decided nothing for the display; part
    // is not used afterwards.
    if (!plugin().queryInterface(L"IDdcSupport", &part) || !plugin().getDdcSupport(display, supported))
        return std::nullopt;
    return supported;
}

sim::DdcCiResponder& DdcPluginTest::monitor(const std::string& id)
{
    // An unknown id throws, so the test fails instead of dereferencing null.
    sim::DdcCiResponder* responder = machine().component<sim::DdcCiMonitors>().responder(id);
    if (responder == nullptr)
        throw std::runtime_error("no DDC/CI monitor " + id);
    return *responder;
}

std::vector<Request> DdcPluginTest::requests(const std::string& id)
{
    std::vector<Request> found;
    for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus(id).log()) {
        // 0x51, 0x80 | length, opcode, data..., checksum
        const std::vector<uint8_t>& bytes = transaction.bytes;
        // Transactions to other addresses, reads, and writes shorter than four bytes are skipped;
        // four bytes is the least that holds source, length, opcode and checksum.
        if (transaction.address != kDdcCiAddress || transaction.direction != sim::I2cTransaction::Direction::Write ||
            bytes.size() < 4)
            continue;
        // The checksum is dropped by end() - 1, and microseconds become milliseconds by integer
        // division. For example, 51 82 01 10 cs becomes opcode 0x01 with data {0x10}.
        found.push_back(Request{transaction.timeUs / 1000, bytes[2], std::vector<uint8_t>(bytes.begin() + 3, bytes.end() - 1)});
    }
    return found;
}

std::vector<std::pair<int, int>> DdcPluginTest::setVcpOf(const std::string& id, int code)
{
    std::vector<std::pair<int, int>> found;
    for (const Request& request : requests(id))
        if (request.opcode == 0x03 && request.data.size() == 3 && request.data[0] == code)
            found.emplace_back(code, request.data[1] << 8 | request.data[2]);
    return found;
}

std::vector<Request> DdcPluginTest::getVcpOf(const std::string& id, int code)
{
    std::vector<Request> found;
    for (const Request& request : requests(id))
        if (request.opcode == 0x01 && !request.data.empty() && request.data[0] == code)
            found.push_back(request);
    return found;
}

void DdcPluginTest::clearBusLog(const std::string& id)
{
    // Clears only the bus log; the monitor's VCP table is untouched.
    machine().component<sim::DdcCiMonitors>().bus(id).clearLog();
}

void DdcPluginTest::silence(const std::string& id)
{
    machine().component<sim::DdcCiMonitors>().bus(id).detach(kDdcCiAddress);
}

void DdcPluginTest::reconnect(const std::string& id)
{
    // Attaches the same responder that monitor(id) returns, so its VCP table is as it was left
    // when silenced.
    machine().component<sim::DdcCiMonitors>().bus(id).attach(kDdcCiAddress, &monitor(id));
}

} // namespace test
