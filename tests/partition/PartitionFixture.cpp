#include "PartitionFixture.h"

#include "support/WaitUntil.h"

#include <DPPlugin_TAVO.h>
#include <EmptyJob.h>
#include <IExecute.h>
#include <IStorage.h>
#include <PartitionChangedEventArgs.h>
#include <ProductBuilders.h>

#include <shlobj.h>

namespace test {

// A function-local static lets a plug-in built by the product's builder, which is given only the
// product, see what the test set before start. The list lives for the whole process until the next
// start overwrites it.
std::vector<VMK::DisplayInfo>& PartitionDisplays::configured()
{
    static std::vector<VMK::DisplayInfo> screens;
    return screens;
}

// start sets this to true before it builds the product, so init leaves the plug-in in its starting
// state until the test calls run.
bool& PartitionDisplays::holdStart()
{
    static bool hold = false;
    return hold;
}

// Records built here are always active. Adapter name and primary flag keep their defaults;
// screenOn sets them afterwards.
VMK::DisplayInfo PartitionDisplays::screen(DWORD id, const std::wstring& model, const std::wstring& serial,
                                           const std::wstring& name)
{
    VMK::DisplayInfo record;
    record.displayId = static_cast<int32_t>(id);
    record.modelId = model;
    record.serialNumber = serial;
    record.monitorName = name;
    record.isActive = true;
    return record;
}

// screens_ is a copy of configured() taken at construction. Later changes to the static do not
// reach this plug-in, so setScreens is the way to change its list.
PartitionDisplays::PartitionDisplays(VMK::IProduct* product)
    : PlugInBase(product, VMK::kDisplaysPluginId), screens_(configured())
{
}

// While the hold is set, the partition plug-in keeps waiting in its starting state. This gives
// start time to attach the dispatcher and listener before it calls run itself.
void PartitionDisplays::init()
{
    if (!holdStart())
        run();
}

void PartitionDisplays::setScreens(const std::vector<VMK::DisplayInfo>& screens)
{
    // Pairs with the lock in screens(), so a query never reads a list that is being assigned.
    std::lock_guard<std::mutex> lock(mutex_);
    screens_ = screens;
}

std::vector<VMK::DisplayInfo> PartitionDisplays::screens() const
{
    // Returns a copy, so callers can iterate it after the lock is released.
    std::lock_guard<std::mutex> lock(mutex_);
    return screens_;
}

// Positions count from 1 in list order; with twoScreens, id 0x10002 gives 2. An id that matches no
// screen gives 1, not an error value.
int PartitionDisplays::getScreenIndex(DWORD display)
{
    const auto all = screens();
    for (size_t i = 0; i < all.size(); ++i) {
        if (static_cast<DWORD>(all[i].displayId) == display)
            return static_cast<int>(i) + 1;
    }
    return 1;
}

// Index 0 is read as screen 1. Any index outside 1..size gives id 0; with two screens, index 3
// gives 0.
DWORD PartitionDisplays::getScreenId(int index)
{
    const auto all = screens();
    if (index == 0)
        index = 1;
    return index >= 1 && index <= static_cast<int>(all.size()) ? static_cast<DWORD>(all[index - 1].displayId) : 0;
}

bool PartitionDisplays::getScreenInfo(int index, VMK::DisplayInfo& record)
{
    // An index outside the list resolves to 0 and fails here without a lookup; otherwise the
    // record is found by the resolved id.
    const DWORD id = getScreenId(index);
    return id != 0 && getDisplayInfo(id, record);
}

// Copies every record, active or not, and reports false only when the list is empty.
bool PartitionDisplays::getScreenInfos(std::list<VMK::DisplayInfo>& records)
{
    records.clear();
    for (const auto& screen : screens())
        records.push_back(screen);
    return !records.empty();
}

bool PartitionDisplays::getActiveDisplayInfos(std::list<VMK::DisplayInfo>& records)
{
    // Answers with the full list, so records made inactive through setScreens are included too.
    return getScreenInfos(records);
}

// Three input forms are accepted. 0 means the current screen. Values up to 0xFFFF are 1-based
// screen numbers turned into ids: with twoScreens, 2 gives 0x10002, and 3 gives 0, which matches
// no screen built here. Larger values are display ids looked up directly.
bool PartitionDisplays::getDisplayInfo(DWORD display, VMK::DisplayInfo& record)
{
    const auto all = screens();
    if (display == 0)
        display = getCurrentScreen();
    else if (display <= 0xFFFF)
        display = display <= all.size() ? static_cast<DWORD>(all[display - 1].displayId) : 0;
    for (const auto& screen : all) {
        if (static_cast<DWORD>(screen.displayId) == display) {
            record = screen;
            return true;
        }
    }
    return false;
}

DWORD PartitionDisplays::getCurrentScreen()
{
    // The current screen is always the first in the list, or 0 when the list is empty.
    return getScreenId(1);
}

void PartitionDisplays::getUid(const VMK::DisplayInfo& record, std::wstring& uid)
{
    // Formats "model (serial)" with a fixed text for a missing model and zeros for a missing
    // serial; model L"X" with no serial gives L"X (00000000)".
    uid = (record.modelId.empty() ? L"Plug & Play Display" : record.modelId) + L" (" +
          (record.serialNumber.empty() ? L"00000000" : record.serialNumber) + L")";
}

// The thread is created here but only started by attach.
RecordingDispatcher::RecordingDispatcher() : thread_(new VMK::VMKThread()) {}

RecordingDispatcher::~RecordingDispatcher()
{
    // Detaching first stops the queue from handing messages to this handler before its thread is
    // stopped.
    if (queue_ != nullptr)
        queue_->detachDispatcher();
    thread_->stop(-1);
}

void RecordingDispatcher::attach(VMK::IExecute& execute, VMK::PartitionMessageQueue& queue)
{
    // The running check lets attach be called again without restarting the thread. The executor
    // and queue are kept for drain and for detaching in the destructor.
    if (!thread_->isRunning())
        thread_->start();
    execute_ = &execute;
    queue_ = &queue;
    queue.attachDispatcher(&execute, thread_.get(), this);
}

// onDispatcherThread records whether the queue delivered on this dispatcher's own thread. inspect
// sees the record while its heap data is still allocated; handled_ keeps only the raw data value,
// and the data is freed after the record is stored.
void RecordingDispatcher::handlePartitionMessage(const VMK::PartitionMessage& record)
{
    if (inspect)
        inspect(record);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handled_.push_back({record.message, record.value, record.data, record.window, thread_->isCurrentThread()});
    }
    VMK::freePartitionMessageData(record);
}

void RecordingDispatcher::drain()
{
    // Posts an empty job to the dispatcher thread and waits for it. attach must have run first;
    // otherwise the assertion fails and returns before the wait.
    std::shared_ptr<VMK::IVMKJob> job = std::make_shared<VMK::EmptyJob>(0);
    std::shared_ptr<VMK::WorkOperation> token;
    ASSERT_TRUE(execute_ != nullptr && execute_->runOnThread(thread_.get(), &job, &token, VMK::IVMKThread::kPostNormal));
    token->wait(-1);
}

std::vector<RecordingDispatcher::Handled> RecordingDispatcher::handled() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return handled_;
}

std::vector<int32_t> RecordingDispatcher::messages() const
{
    // Message numbers only, in the order they were handled.
    std::vector<int32_t> numbers;
    for (const Handled& record : handled())
        numbers.push_back(record.message);
    return numbers;
}

void RecordingDispatcher::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    handled_.clear();
}

void PartitionEvents::onDataEvent(int, VMK::DataEventArgs* args)
{
    // The id argument is ignored and a null args is dropped.
    if (args == nullptr)
        return;
    // monitor and layout stay -1 unless the args are PartitionChangedEventArgs. atMs is the
    // simulated clock at arrival, not at publication.
    Event event{args->key, -1, -1, sim::Machine::current().clock().nowMs()};
    if (auto* changed = dynamic_cast<VMK::PartitionChangedEventArgs*>(args)) {
        event.monitor = changed->monitor;
        event.layout = changed->layout;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
}

std::vector<PartitionEvents::Event> PartitionEvents::events() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

int PartitionEvents::count(const std::wstring& key) const
{
    // Counts exact key matches in a snapshot taken under the lock.
    int seen = 0;
    for (const Event& event : events())
        seen += event.key == key ? 1 : 0;
    return seen;
}

void PartitionEvents::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

PartitionTest::~PartitionTest()
{
    // The destructor body runs before any member is destroyed, so stop still reaches a live
    // product and unregisters the events listener while it exists.
    stop();
}

void PartitionTest::start(const std::vector<VMK::DisplayInfo>& screens, PartitionKind kind)
{
    // Both statics must be set before the product is built, because the displays plug-in copies
    // the screens in its constructor and checks the hold in init.
    PartitionDisplays::configured() = screens;
    PartitionDisplays::holdStart() = true;
    VMK::ProductBuilders builders;
    builders.baseDisplays = VMK::pluginBuilderOf<PartitionDisplays>();
    builders.plugins[VMK::kServicePluginId] = VMK::pluginBuilderOf<ServiceStandIn>();
    // Both kinds are fetched below as DesktopPartitonPlugin, so the dynamic_cast yields null, and
    // the assert fails, for a class not derived from it.
    builders.plugins[VMK::kPartitionPluginId] = kind == PartitionKind::Brand
                                                    ? VMK::pluginBuilderOf<VMK::DPPlugin_TAVO>()
                                                    : VMK::pluginBuilderOf<VMK::DesktopPartitonPlugin>();
    product_ = std::make_unique<VMK::Product>(nullptr, nullptr, std::move(builders));
    product_->start();
    // The dispatcher and listener are attached while the displays plug-in is still held. No
    // message or event from the partition's start is missed.
    dispatcher.attach(*product_);
    product_->addListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&events));
    partition_ = dynamic_cast<VMK::DesktopPartitonPlugin*>(product_->getPlugin(VMK::kPartitionPluginId));
    displays_ = dynamic_cast<PartitionDisplays*>(product_->getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(partition_, nullptr);
    ASSERT_NE(displays_, nullptr);
    EXPECT_EQ(partition_->getState(), VMK::kPluginStarting); // waits for the displays
    // Releasing the displays only now is what moves the partition on from its starting state.
    displays_->run();
    ASSERT_TRUE(waitUntil([this] { return partition_->getState() == VMK::kPluginRunning; }));
}

void PartitionTest::stop()
{
    // Does nothing before start. The product object stays allocated until the fixture itself is
    // destroyed.
    if (product_) {
        product_->removeListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&events));
        product_->stop();
    }
}

bool PartitionTest::userString(const std::wstring& name, std::wstring& value, const std::wstring& subKey)
{
    // Requires start to have run. The key is the product's registry path, with "\\subKey" appended
    // when one is given, read in user scope.
    auto* storage = dynamic_cast<VMK::IStorage*>(product_.get());
    const std::wstring key = storage->getRegistryPath() + (subKey.empty() ? L"" : L"\\" + subKey);
    return storage->getStringAt(VMK::IStorage::kUserScope, key.c_str(), name.c_str(), value);
}

std::wstring PartitionTest::partitionFolder(PartitionKind kind)
{
    // The roaming application-data folder followed by the product's fixed subfolder, plus a brand
    // subfolder for Brand.
    WCHAR path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return std::wstring(path) + L"\\Vellmark\\Lumeric\\2.0\\DP" + (kind == PartitionKind::Brand ? L"\\Tavo" : L"");
}

VMK::PartitionMonitor monitorRecord(int number, RECT monitor, RECT workArea)
{
    // The offsets are the work area's left and top relative to the monitor; a monitor left of 0
    // with a work area left of 48 gives an x offset of 48.
    return {number, monitor, workArea, static_cast<int>(workArea.left - monitor.left),
            static_cast<int>(workArea.top - monitor.top)};
}

bool DataPartitionMgr::systemWorkArea(int monitor, RECT& workArea)
{
    // Only monitors present in systemAreas answer. Any other number fails instead of being read
    // from the system.
    const auto found = systemAreas.find(monitor);
    if (found == systemAreas.end())
        return false;
    workArea = found->second;
    return true;
}

std::vector<VMK::DisplayInfo> twoScreens()
{
    // Ids 0x10001 and 0x10002, so getScreenIndex maps them to 1 and 2.
    return {PartitionDisplays::screen(0x10001, L"DEL40EE", L"J42MC774133I", L"DELL U2723QE"),
            PartitionDisplays::screen(0x10002, L"AOC2270", L"ANWG71A000322", L"2270W")};
}

namespace {

VMK::DisplayInfo screenOn(DWORD id, const wchar_t* adapter, const wchar_t* model, const wchar_t* serial, bool primary)
{
    // Adds the adapter name and primary flag to a record from screen(), whose monitor name stays
    // at its default.
    VMK::DisplayInfo record = PartitionDisplays::screen(id, model, serial);
    record.adapterName = adapter;
    record.isPrimary = primary;
    return record;
}

} // namespace

VMK::DisplayInfo defaultMachineDell()
{
    return screenOn(0x10001, L"\\\\.\\DISPLAY1", L"DEL40EE", L"J42MC774133I", true);
}

VMK::DisplayInfo defaultMachineAoc()
{
    return screenOn(0x10002, L"\\\\.\\DISPLAY2", L"AOC2270", L"ANWG71A000322", false);
}

} // namespace test
