#include "MenuPluginFixture.h"

#include "support/TestEdids.h"
#include "support/CallJob.h"
#include "support/WaitUntil.h"

#include <DdcPlugin_Tavo.h>
#include <IDdc.h>
#include <ProductBuilders.h>

#include <windows.h>

namespace test {
namespace {

// A real monitor's EDID under the brand's PnP code, or as it is, renamed.
std::string edidOf(const MenuMonitor& monitor, int position)
{
    std::vector<unsigned char> edid = edidBytes("021_Dell_DEL40EE");
    edid.resize(128);
    edid[126] = 0;
    if (monitor.brand) {
        edid[8] = 0x2E; // K W Z in five-bit letters
        edid[9] = 0xFA;
    }
    edid[10] = static_cast<unsigned char>(position);
    renameEdid(edid, monitor.model);
    mendEdidChecksum(edid);
    return edidHexOf(edid);
}

} // namespace

std::string menuDesk(const std::vector<MenuMonitor>& monitors)
{
    std::string text = R"(<machine name="menu-desk"><displays><adapter name="NVIDIA GeForce RTX 3060" sources=")" +
                       std::to_string(monitors.size()) + R"(">)";
    int position = 0;
    for (const MenuMonitor& monitor : monitors) {
        text += R"(<monitor id=")" + monitor.id + R"(" output="hdmi" hdr=")" + (monitor.hdr ? "true" : "false") +
                R"("><edid>)" + edidOf(monitor, ++position) + R"(</edid>
        <ddcci vcp-version="2.2">
          <capabilities>(prot(monitor)type(LCD)model()" + monitor.model + R"()vcp(10 12 C6 DC()" + monitor.modes +
                R"() DF)mccs_ver(2.2))</capabilities>
          <vcp code="10" max="100" current="60"/>
          <vcp code="12" max="100" current="50"/>
          <vcp code="C6" max="0xFF" current="0x83" read-only="true"/>
          <vcp code="DC" kind="non-continuous" max="0xFF" current=")" + std::to_string(monitor.mode) + R"("/>
        </ddcci></monitor>)";
    }
    return text + "</adapter></displays></machine>";
}

MenuPluginTest::MenuPluginTest(const std::vector<MenuMonitor>& monitors) : MachineTest(5.0, menuDesk(monitors))
{
    // The program's log reaches the debugger output, where publishes are counted.
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\menu.log");
    MenuPreferences::contextMenu = true;
    // Stepped: the product's waits on its threads and the monitors' replies take machine time
    // only while every thread waits, so a loaded host cannot make them run out before the menu
    // is published.
    clock().setStepped(true);
}

MenuPluginTest::~MenuPluginTest()
{
    if (product_)
        product_->stop();
    VMK::g_product = nullptr;
}

void MenuPluginTest::startProduct(bool realPreferences)
{
    VMK::ProductBuilders builders = VMK::productBuilders();
    builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<VMK::DdcPlugin_Tavo>();
    if (!realPreferences)
        builders.plugins[VMK::kPreferencePluginId] = VMK::pluginBuilderOf<MenuPreferences>();
    builders.plugins.erase(VMK::kPivotPluginId);
    product_ = std::make_unique<VMK::Product>(nullptr, nullptr, builders);
    VMK::g_product = product_.get();
    ASSERT_TRUE(product_->start());
    VMK::IPlugin* ddc = product_->getPlugin(VMK::kDdcPluginId);
    ASSERT_NE(ddc, nullptr);
    ASSERT_TRUE(waitUntil([ddc] { return ddc->getState() == VMK::kPluginRunning; }, 20000));
}

MenuRead MenuPluginTest::readUntil(const std::function<bool(const MenuRead&)>& done, unsigned timeoutMs)
{
    // Each read starts the reader, a process of its own. On stepped time the machine waits for
    // the test's next look, so looking every 5 ms made the product's settling after a display
    // change (seconds of machine time) cost a loaded host hundreds of reader starts: over
    // two minutes on one shared core.
    constexpr DWORD kReadEveryMs = 100;
    MenuRead read;
    waitUntil(
        [&] {
            read = readMenu();
            return done(read);
        },
        timeoutMs, kReadEveryMs);
    return read;
}

size_t MenuPluginTest::publishes()
{
    size_t count = 0;
    for (const std::wstring& line : machine().debugOutput().lines())
        count += line.find(L"[ContextMenu] published") != std::wstring::npos;
    return count;
}

void MenuPluginTest::settle()
{
    auto* dispatcher = dynamic_cast<VMK::IExecute*>(product_.get());
    ASSERT_NE(dispatcher, nullptr);
    for (int round = 0; round < 2; ++round) {
        std::shared_ptr<VMK::WorkOperation> token;
        std::shared_ptr<VMK::IVMKJob> job = std::make_shared<CallJob>([] {});
        ASSERT_TRUE(dispatcher->runOnWorker(&job, &token, 0));
        token->wait(-1);
    }
}

} // namespace test
