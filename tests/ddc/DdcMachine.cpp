/*
 * Builds the machine descriptions and the fixture that the DDC tests share. The DdcTest
 * constructor enters a COM apartment and starts a DdcProduct. The destructor removes the process's
 * back end before it stops the product, and leaves the apartment only if it entered one. Helpers
 * reach the displays plug-in through the product, derive the key under which a display's
 * capabilities are stored, and filter each monitor's bus log down to DDC/CI traffic, decoding the
 * writes into Requests. DdcProduct answers lookups for the DDC plug-in id with ddcPlugin and
 * passes every other id to its base.
 */
#include "DdcMachine.h"

#include "support/TestEdids.h"

#include <sim/ddcci/DdcCiMonitors.h>

#include <IStorage.h>

#include <stdexcept>

namespace test {

namespace {

// The only bus address that transactions keeps; any other address in the same bus log is dropped.
constexpr uint8_t kDdcCiAddress = 0x37;

} // namespace

const char* const kMccsCapabilities =
    "(prot(monitor)type(LCD)model(P2414H)cmds(01 02 03 07 0C E3 F3)vcp(02 04 10 12 14(05 08 0B 0C) 60(01 03 0F) DF)"
    "mccs_ver(2.1))";

std::string ddcDeskDescription()
{
    return R"(<machine name="ddc-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="3">
    <monitor id="mccs" output="displayport">
      <edid>)" + edidHex("021_Dell_DEL40EE") + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>)" + std::string(kMccsCapabilities) + R"(</capabilities>
        <vcp code="02" kind="non-continuous" max="2" current="1" values="01 02"/>
        <vcp code="04" momentary="true" busy-ms="2000"/>
        <vcp code="10" max="100" current="75"/>
        <vcp code="12" max="100" current="50"/>
        <vcp code="14" kind="non-continuous" max="0x0C" current="0x05" values="05 08 0B 0C"/>
        <vcp code="60" kind="non-continuous" max="0x0F" current="0x0F" values="01 03 0F" busy-ms="1500"/>
      </ddcci>
    </monitor>
    <monitor id="future" output="hdmi">
      <edid>)" + edidHex("030_AOC_AOC2701") + R"(</edid>
      <ddcci vcp-version="4.0">
        <capabilities>(prot(monitor)model(NEXT)vcp(10 DF))</capabilities>
        <vcp code="10" max="100" current="30"/>
      </ddcci>
    </monitor>
    <monitor id="mute" output="hdmi">
      <edid>)" + edidHex("055_AOC_AOC2270") + R"(</edid>
    </monitor>
  </adapter>
</displays></machine>)";
}

std::string laptopDescription()
{
    return R"(<machine name="ddc-laptop"><displays>
  <adapter name="Intel UHD Graphics 620" vendor-id="8086" device-id="5917" sources="2">
    <monitor id="panel" output="edp">
      <edid>)" + edidHex("011_LG_Display_LGD0540") + R"(</edid>
    </monitor>
    <monitor id="mute" output="hdmi">
      <edid>)" + edidHex("055_AOC_AOC2270") + R"(</edid>
    </monitor>
  </adapter>
</displays></machine>)";
}

VMK::IPlugin* DdcProduct::getPlugin(int id)
{
    // For the DDC id this returns ddcPlugin even when it is null, so a test that sets none sees no
    // plug-in rather than the base product's answer.
    if (id == VMK::kDdcPluginId)
        return ddcPlugin;
    return DisplaysOnlyProduct::getPlugin(id);
}

DdcTest::DdcTest(double speed, std::string description) : MachineTest(speed, std::move(description))
{
    // The channels' panel test asks WMI, which needs a COM apartment, as the DDC thread has.
    comInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    product_ = std::make_unique<DdcProduct>();
    product_->start();
}

DdcTest::~DdcTest()
{
    // The pointer that setCurrentSdkApi returns is deleted, so an installed back end is freed
    // here, before the product it was built on stops.
    delete VMK::setCurrentSdkApi(nullptr);
    product_->stop();
    product_.reset();
    // Balances CoInitializeEx only when that call succeeded.
    if (comInitialised_)
        CoUninitialize();
}

VMK::IDisplay& DdcTest::displays()
{
    // A plug-in that is missing or is not an IDisplay fails the cast and throws below.
    auto* displays = dynamic_cast<VMK::IDisplay*>(product_->getPlugin(VMK::kDisplaysPluginId));
    if (displays == nullptr)
        throw std::runtime_error("no displays plug-in");
    return *displays;
}

std::wstring DdcTest::capabilitiesKey(int display)
{
    VMK::DisplayInfo record;
    if (!displays().getDisplayInfo(static_cast<DWORD>(display), record))
        throw std::runtime_error("no such display");
    std::wstring uid;
    displays().getUid(record, uid);
    // Joins the uid and the video input, e.g. uid "ABC" with input 3 gives "ABC-3".
    return uid + L"-" + std::to_wstring(record.videoInput);
}

std::wstring DdcTest::storedCapabilities(int display)
{
    // Preset so that a lookup that writes nothing returns this marker.
    std::wstring text = L"<none>";
    product_->getString(VMK::IStorage::kUserScope, L"capstring", text, capabilitiesKey(display).c_str());
    return text;
}

void DdcTest::installVistaBackEnd()
{
    // The back end this replaces is deleted along the way.
    delete VMK::setCurrentSdkApi(new VMK::SDKVistaDrv());
}

sim::I2cBus& DdcTest::bus(const std::string& monitorId)
{
    return machine().component<sim::DdcCiMonitors>().bus(monitorId);
}

std::vector<sim::I2cTransaction> DdcTest::transactions(const std::string& monitorId)
{
    std::vector<sim::I2cTransaction> ddc;
    for (const sim::I2cTransaction& transaction : bus(monitorId).log())
        if (transaction.address == kDdcCiAddress)
            ddc.push_back(transaction);
    return ddc;
}

std::vector<Request> DdcTest::requests(const std::string& monitorId)
{
    std::vector<Request> found;
    for (const sim::I2cTransaction& transaction : transactions(monitorId)) {
        // 0x51, 0x80 | length, opcode, data..., checksum
        const std::vector<uint8_t>& bytes = transaction.bytes;
        // Reads are skipped, and so is any write too short to hold an opcode after the two header
        // bytes and before the checksum.
        if (transaction.direction != sim::I2cTransaction::Direction::Write || bytes.size() < 4)
            continue;
        // Microseconds become whole milliseconds; e.g. bytes 51 82 01 10 cs give opcode 0x01 and
        // data {0x10}.
        found.push_back(Request{transaction.timeUs / 1000, bytes[2],
                                std::vector<uint8_t>(bytes.begin() + 3, bytes.end() - 1), transaction.acknowledged});
    }
    return found;
}

std::vector<Request> DdcTest::getVcpOf(const std::vector<Request>& all, uint8_t code)
{
    std::vector<Request> found;
    for (const Request& request : all)
        if (request.opcode == 0x01 && !request.data.empty() && request.data[0] == code)
            found.push_back(request);
    return found;
}

} // namespace test
