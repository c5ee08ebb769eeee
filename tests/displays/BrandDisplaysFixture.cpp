/*
 * Builds the brand desk's description, with two real monitors' EDIDs rewritten to the brand's
 * codes and names, and a Windows 7 variant of any description. A log stamps each plug-in data
 * event with the machine clock. The fixture creates the product, starts it on the hidden window's
 * thread and only then lets the window forward messages to it; the destructor undoes these steps
 * in reverse order.
 */
#include "BrandDisplaysFixture.h"

#include "support/TestEdids.h"

#include <IStorage.h>
#include <PluginBuilder.h>

#include <stdexcept>

namespace test {
namespace {

// A real monitor's EDID with another PnP manufacturer code and monitor name.
std::string brandEdid(const std::string& source, const char code[3], const std::string& name)
{
    // Bytes 8 and 9 of an EDID hold the manufacturer as three 5-bit letters, 'A' being 1: for
    // "KWZ", 11 << 10 | 23 << 5 | 26 = 12026, written as 0x2E and 0xFA.
    std::vector<unsigned char> edid = edidBytes(source);
    const unsigned letters = unsigned(code[0] - '@') << 10 | unsigned(code[1] - '@') << 5 | unsigned(code[2] - '@');
    edid[8] = static_cast<unsigned char>(letters >> 8);
    edid[9] = static_cast<unsigned char>(letters & 0xFF);
    renameEdid(edid, name);
    // The block's checksum is recomputed last, after every byte it covers has changed.
    mendEdidChecksum(edid);
    return edidHexOf(edid);
}

} // namespace

// The given system text goes inside the elevated <system> element; with the empty default the
// element is opened and closed around nothing, which onWindows7 also accepts.
std::string brandDeskDescription(const std::string& system)
{
    return R"(<machine name="brand-desk"><system elevated="true">)" + system + R"(</system>
<displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="3">
    <monitor id="other" output="hdmi" mode="1920x1080@60">
      <edid>)" + edidHex("021_Dell_DEL40EE") + R"(</edid>
      <modes>1920x1080@60</modes>
    </monitor>
    <monitor id="qxm" output="displayport" mode="1920x1080@60">
      <edid>)" + brandEdid("030_AOC_AOC2701", "QDV", "TAVO QXM27") + R"(</edid>
      <modes>1920x1080@60</modes>
    </monitor>
    <monitor id="kwz" output="dvi" mode="1920x1080@60">
      <edid>)" + brandEdid("055_AOC_AOC2270", "KWZ", "KWZ M27") + R"(</edid>
      <modes>1920x1080@60 1280x1024@60</modes>
    </monitor>
  </adapter>
</displays></machine>)";
}

std::string onWindows7(std::string description)
{
    const std::string windows7 = R"(<windows major="6" minor="1" build="7601" service-pack="1"/>)";
    const std::string empty = R"(<system elevated="true"/>)";
    const std::string open = R"(<system elevated="true">)";
    // A self-closed system element is replaced by an open one holding only the Windows 7 element.
    if (const size_t at = description.find(empty); at != std::string::npos)
        return description.replace(at, empty.size(), open + windows7 + "</system>");
    // Otherwise the Windows 7 element is inserted at the start of the open element, ahead of
    // whatever it already holds.
    if (const size_t at = description.find(open); at != std::string::npos)
        return description.insert(at + open.size(), windows7);
    throw std::logic_error("the description has no <system elevated=\"true\">");
}

void TimedEventLog::onDataEvent(int, VMK::DataEventArgs* args)
{
    // Events can arrive on threads other than the test's, so the log is locked for every write and
    // read.
    std::lock_guard lock(mutex_);
    events_.push_back(TimedEvent{args->key, sim::Machine::current().clock().nowMs()});
}

std::vector<TimedEvent> TimedEventLog::withKey(const std::wstring& key) const
{
    std::lock_guard lock(mutex_);
    std::vector<TimedEvent> found;
    // Events keep their arrival order, so the copy is oldest first.
    for (const TimedEvent& event : events_)
        if (event.key == key)
            found.push_back(event);
    return found;
}

BrandDisplaysPluginTest::BrandDisplaysPluginTest(double clockSpeed, std::string description)
    : MachineTest(clockSpeed, std::move(description))
{
}

BrandDisplaysPluginTest::~BrandDisplaysPluginTest()
{
    // The hidden window stops forwarding messages before the product stops, so nothing reaches a
    // product that is stopping.
    hidden.setProduct(nullptr);
    if (product) {
        // The listener is removed before stop, so the log hears nothing during shutdown.
        product->removeListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &events);
        // The product is stopped on the hidden window's thread, where it was started.
        hidden.run([this] { product->stop(); });
    }
    product.reset();
}

void BrandDisplaysPluginTest::start()
{
    // The product holds only the brand's displays plug-in, built by its builder.
    product = std::make_unique<VMK::DisplaysOnlyProduct>(&app, VMK::pluginBuilderOf<VMK::DisplaysManager_Tavo>());
    hidden.run([this] {
        product->start();
        product->addListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &events);
        // A plug-in of another type casts to null, which the check below turns into a failed test.
        plugin_ = dynamic_cast<VMK::DisplaysManager_Tavo*>(product->getPlugin(VMK::kDisplaysPluginId));
    });
    // Forwarding starts only after the product has started and the listener is in place.
    hidden.setProduct(product.get());
    ASSERT_NE(plugin_, nullptr);
}

std::vector<WPARAM> BrandDisplaysPluginTest::hiddenWindowCommands()
{
    std::vector<WPARAM> commands;
    // Only WM_COMMAND messages are kept, each as its wParam, in order of receipt.
    for (const Received& received : hidden.received())
        if (received.message == WM_COMMAND)
            commands.push_back(received.wParam);
    return commands;
}

std::wstring BrandDisplaysPluginTest::setting(const wchar_t* name)
{
    std::wstring value;
    // The result is whatever getString leaves in a value that starts empty.
    product->getString(VMK::IStorage::kUserScope, name, value);
    return value;
}

std::wstring BrandDisplaysPluginTest::uidOf(DWORD displayId)
{
    VMK::DisplayInfo record;
    std::wstring uid;
    // The uid is asked for only when the plug-in has a record for the id; otherwise the result
    // stays empty.
    if (plugin().getDisplayInfo(displayId, record))
        plugin().getUid(record, uid);
    return uid;
}

} // namespace test
