/*
 * Builds the test machine, the language library and the product that the brand hotkey tests drive.
 * brandDellMachine edits the default machine description, and replaceOnce throws if any expected
 * fragment has gone. The constructor writes the text library to disk and builds the product from
 * buildersWith, but only start runs it, on the hidden window's thread. press, drainMainThread and
 * stop all rely on that thread and the product's UI queue being idle before they return. restart
 * rebuilds the product from the same builders_, so it sees the same machine and the stored
 * settings.
 */
#include "BrandHotkeysFixture.h"

#include "support/PreferenceDefaults.h"
#include "support/WaitUntil.h"

#include <DdcPlugin.h>
#include <ColorUtilityServices.h>
#include <DisplaysManager.h>
#include <EmptyJob.h>
#include <IExecute.h>
#include <IStorage.h>
#include <IVMKThread.h>
#include <MemberFuncJob.h>
#include <PlugInBase.h>
#include <ProgramWindows.h>

#include <sim/Desktop.h>
#include <sim/Disk.h>
#include <sim/ResourceFile.h>

#include <shellapi.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <stdexcept>

namespace test {

namespace {

// The displays plug-in with the brand's hotkey manager, as the brand's displays plug-in makes it.
class BrandHotkeyDisplays : public VMK::DisplaysManager {
public:
    using DisplaysManager::DisplaysManager;

protected:
    // Overrides the factory so that the displays plug-in holds the brand's hotkey manager; this
    // plug-in is passed for both of the manager's references.
    std::unique_ptr<VMK::DisplaySettingManager> makeHotkeyManager() override
    {
        return std::make_unique<VMK::DisplaySettingManager_Tavo>(product(), *this, *this);
    }
};

// Changes only the first match. Throwing instead of ignoring a missing fragment keeps a test from
// running on a machine that silently lacks the brand's capabilities.
void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::logic_error("the default machine changed: " + from);
    text.replace(at, from.size(), to);
}

// The preferences plug-in with the user's "app_sync_messaging" switched off.
class QuietPreferences : public VMK::PlugInBase, public test::PreferenceDefaults {
public:
    explicit QuietPreferences(VMK::IProduct* product) : PlugInBase(product, VMK::kPreferencePluginId) {}
    bool getAppSyncMessaging() override { return false; }
};

// realDdc picks the real DDC/CI plug-in over FakeDdc. The preferences plug-in is replaced only
// when quietPreferences is set; otherwise the product's default builder stays.
VMK::ProductBuilders buildersWith(bool realDdc, bool quietPreferences)
{
    VMK::ProductBuilders builders;
    builders.baseDisplays = VMK::pluginBuilderOf<BrandHotkeyDisplays>();
    builders.plugins[VMK::kDdcPluginId] =
        realDdc ? VMK::pluginBuilderOf<VMK::DdcPlugin>() : VMK::pluginBuilderOf<FakeDdc>();
    if (quietPreferences)
        builders.plugins[VMK::kPreferencePluginId] = VMK::pluginBuilderOf<QuietPreferences>();
    return builders;
}

// The brand's English balloon texts by string id.
const std::pair<uint32_t, const wchar_t*> kEnglishTexts[] = {
    {119, L"sRGB"},
    {122, L"Scenery"},
    {125, L"User"},
    {130, L"Racing"},
    {131, L"FPS"},
    {132, L"RTS/RPG"},
    {133, L"Cinema"},
    {143, L"MOBA"},
    {147, L"Off"},
    {148, L"Red Dial"},
    {149, L"Green Dial"},
    {150, L"Red Cross Hair"},
    {151, L"Green Cross Hair"},
    {152, L"Red Target Point"},
    {153, L"Green Target Point"},
    {154, L"Darklift Level 0"},
    {155, L"Darklift Level 1"},
    {156, L"Darklift Level 2"},
    {157, L"Darklift Level 3"},
    {158, L"Off"},
    {159, L"1.5x"},
    {160, L"1.7x"},
    {161, L"2.0x"},
    {162, L"Auto ( Dynamic Adjustment )"},
    {164, L"Red"},
    {165, L"Green"},
    {170, L"Off"},
    {171, L"Small Window 1.5x"},
    {172, L"Small Window 1.7x"},
    {173, L"Small Window 2.0x"},
    {174, L"Large Window 1.5x"},
    {175, L"Large Window 1.7x"},
    {176, L"Large Window 2.0x"},
    {178, L"Cyan Target Point"},
    {179, L"Green Cross #1"},
    {180, L"Green Cross #2"},
    {181, L"Cyan Cross #1"},
    {182, L"Cyan Cross #2"},
    {183, L"Cyan"},
    {184, L"1.2x"},
};

} // namespace

std::string brandDellMachine()
{
    std::string description = sim::defaultMachineDescription();
    // The capability string and the matching VCP elements must change together. For example, DC
    // current 0x0D is 13, which the header names as sRGB.
    replaceOnce(description, "DC(00 02 03 05)", "DC(03 0B 0D 0E 11 12 13 14) EC(00 01 02 03) 86(01 02 03)");
    replaceOnce(description, R"(<vcp code="DC" kind="non-continuous" max="5" current="0" values="00 02 03 05"/>)",
                R"(<vcp code="DC" kind="non-continuous" max="0x14" current="0x0D" values="03 0B 0D 0E 11 12 13 14"/>
          <vcp code="EC" kind="non-continuous" max="3" current="1" values="00 01 02 03"/>
          <vcp code="86" kind="non-continuous" max="3" current="2" values="01 02 03"/>)");
    // Its application key opens its colour modes to the program, as the brand's monitors' does.
    replaceOnce(description, R"(<vcp code="C6" max="0xFFFF" current="0x45CC" read-only="true"/>)",
                R"(<vcp code="C6" max="0xFF" current="0x83" read-only="true"/>)");
    // The program's own file holds the English texts.
    std::string program = R"(<disk><file path="C:\Program Files (x86)\Vellmark\TAVO Monovue\Monovue.exe">)";
    // Each entry becomes a <string id="N">text</string> element inside the program's file element,
    // so the machine's disk holds the same ids as englishTexts.
    for (const auto& [id, text] : kEnglishTexts) {
        program += "<string id=\"" + std::to_string(id) + "\">";
        // Cutting each wide character to one byte keeps these texts intact only because every
        // entry in kEnglishTexts is plain ASCII.
        for (const wchar_t* c = text; *c; ++c)
            program += static_cast<char>(*c);
        program += "</string>";
    }
    program += "</file></disk>";
    // The program's file element is spliced in just before the closing tag, so it joins the
    // machine's existing children.
    replaceOnce(description, "</machine>", program + "</machine>");
    return description;
}

std::vector<uint8_t> englishTexts()
{
    // Built from the same table as the machine's program file, so the library and the executable
    // agree on every id.
    sim::ResourceFile library;
    for (const auto& [id, text] : kEnglishTexts)
        library.addString(id, text);
    return library.bytes();
}


void DataKeyLog::onDataEvent(int, VMK::DataEventArgs* args)
{
    // Events can arrive from the product's threads while the test reads, so every access holds the
    // mutex.
    std::lock_guard lock(mutex_);
    keys_.push_back(args->key);
}

std::vector<std::wstring> DataKeyLog::keys() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy so the caller can iterate without holding the lock.
    return keys_;
}

bool DataKeyLog::contains(const std::wstring& key) const
{
    std::lock_guard lock(mutex_);
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

BrandHotkeysTest::BrandHotkeysTest(Ddc ddc, Preferences preferences, double clockSpeed)
    : MachineTest(clockSpeed, brandDellMachine())
{
    // The library is written before the product is constructed, so it is already on disk whenever
    // the product looks for it.
    machine().component<sim::Disk>().writeFile(std::wstring(kProgramFolder) + L"\\resource-en.dll", englishTexts());
    builders_ = buildersWith(ddc == Ddc::Real, preferences == Preferences::Quiet);
    product = std::make_unique<VMK::Product>(&app, nullptr, builders_);
    // Adds the tray icon with id 128 from the hidden window's thread; the icon needs to exist
    // before any balloon can be shown for it.
    hidden.run([this] {
        NOTIFYICONDATAW icon{};
        icon.cbSize = sizeof(icon);
        icon.hWnd = hidden.window();
        icon.uID = 128;
        icon.uFlags = NIF_TIP;
        wcscpy_s(icon.szTip, std::size(icon.szTip), L"TAVO Monovue");
        Shell_NotifyIconW(NIM_ADD, &icon);
    });
    // Published only after the window exists; the destructor clears it after stop.
    VMK::g_hiddenWindow = hidden.window();
}

BrandHotkeysTest::~BrandHotkeysTest()
{
    // Stops the product first, so no code still running in the product can read the global after
    // it is cleared.
    stop();
    VMK::g_hiddenWindow = nullptr;
}

void BrandHotkeysTest::stop()
{
    // Detaching the product first stops the hidden window from forwarding new messages to it while
    // it shuts down.
    hidden.setProduct(nullptr);
    drainMainThread();
    product->removeListener(VMK::kDataEventKind, VMK::kDdcPluginId, &ddcEvents);
    product->removeListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &displayEvents);
    // The product is stopped on the same thread that started it.
    hidden.run([this] { product->stop(); });
}

void BrandHotkeysTest::restart()
{
    stop();
    // Both pointers refer to plug-ins of the product that is about to be destroyed, so they are
    // cleared before the reset.
    manager_ = nullptr;
    displays_ = nullptr;
    product.reset();
    product = std::make_unique<VMK::Product>(&app, nullptr, builders_);
    start();
}

void BrandHotkeysTest::store(const wchar_t* name, const std::wstring& value)
{
    // Goes through the product's storage in user scope, so the value survives restart.
    ASSERT_TRUE(product->setString(VMK::IStorage::kUserScope, name, value));
}

std::wstring BrandHotkeysTest::setting(const wchar_t* name)
{
    std::wstring value;
    // On a failed read the empty string is returned.
    product->getString(VMK::IStorage::kUserScope, name, value);
    return value;
}

void BrandHotkeysTest::start()
{
    // Pointers are taken on the hidden thread straight after start. manager_ stays null if the
    // displays plug-in is not a DisplaySettings or its hotkey manager is not the brand type.
    hidden.run([this] {
        product->start();
        auto* plugin = product->getPlugin(VMK::kDisplaysPluginId);
        displays_ = dynamic_cast<VMK::IDisplay*>(plugin);
        auto* settings = dynamic_cast<VMK::DisplaySettings*>(plugin);
        manager_ = settings ? dynamic_cast<VMK::DisplaySettingManager_Tavo*>(settings->hotkeyManager()) : nullptr;
    });
    // A failed ASSERT returns from start before the listeners are added and before the product is
    // handed to the hidden window.
    ASSERT_NE(manager_, nullptr);
    product->addListener(VMK::kDataEventKind, VMK::kDdcPluginId, &ddcEvents);
    product->addListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &displayEvents);
    hidden.setProduct(product.get());
    auto* ddc = product->getPlugin(VMK::kDdcPluginId);
    ASSERT_NE(ddc, nullptr);
    // Tests may touch the DDC/CI plug-in only once it reports the running state; waitUntil gives
    // up and the assertion fails otherwise.
    ASSERT_TRUE(waitUntil([ddc] { return ddc->getState() == VMK::kPluginRunning; }));
}

void BrandHotkeysTest::press(UINT modifiers, UINT key)
{
    // The count is taken before the press, so the wait below detects exactly the message this
    // press delivers.
    const size_t before = hidden.received().size();
    ASSERT_TRUE(machine().component<sim::Desktop>().pressHotkey(modifiers, key));
    ASSERT_TRUE(waitUntil([&] { return hidden.received().size() > before; }));
    // Also waits for the work the hotkey handler queued, not just for the message to arrive.
    drainMainThread();
}

void BrandHotkeysTest::drainMainThread()
{
    // Once a sent call ran, the hotkey's handling is over and its queued work is in the queue.
    hidden.run([] {});
    // Queued priority places this empty job behind every job already queued, so waiting on it
    // waits for all of them. If the post fails or no token comes back, the method returns without
    // waiting.
    std::shared_ptr<VMK::IVMKJob> job = std::make_shared<VMK::EmptyJob>(0);
    std::shared_ptr<VMK::WorkOperation> token;
    if (product->runOnUiThread(&job, &token, VMK::IVMKThread::kPostPriorityQueued) && token)
        token->wait(-1);
}

std::vector<std::wstring> BrandHotkeysTest::balloonTexts()
{
    std::vector<std::wstring> texts;
    for (const sim::Balloon& balloon : tray().balloons())
        texts.push_back(balloon.text);
    return texts;
}

DWORD BrandHotkeysTest::displayNamed(const std::wstring& monitorName)
{
    std::list<VMK::DisplayInfo> records;
    // A failed query and no matching monitor both give 0; otherwise the first active display with
    // that name wins.
    if (!displays_->getActiveDisplayInfos(records))
        return 0;
    for (const VMK::DisplayInfo& record : records)
        if (record.monitorName == monitorName)
            return record.displayId;
    return 0;
}

} // namespace test
