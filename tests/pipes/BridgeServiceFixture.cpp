/*
 * Describes the bridge desk as machine XML and gives the bridge tests their handles on it: the
 * service object, its process id, one pipe round trip and a request header. call sends the request
 * with CallNamedPipeA and returns only the bytes actually read, or nothing when the call fails.
 */
#include "BridgeServiceFixture.h"

#include "support/TestEdids.h"

#include <sim/Services.h>
#include <sim/Text.h>

namespace test {

std::string bridgeDeskDescription()
{
    return R"(<machine name="bridge-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="2">
    <monitor id="dell" output="displayport">
      <edid>)" + edidHex("021_Dell_DEL40EE") + R"(</edid>
      <ddcci vcp-version="2.1">
        <vcp code="10" max="100" current="75"/>
      </ddcci>
    </monitor>
    <monitor id="aoc" output="hdmi">
      <edid>)" + edidHex("030_AOC_AOC2701") + R"(</edid>
    </monitor>
  </adapter>
</displays>
<services>
  <service name="VmkService" image="C:\Program Files\Vellmark\VmkService.exe">
    <usb-i2c-bridge>
      <bridge monitor="dell"/>
      <bridge monitor="aoc"/>
    </usb-i2c-bridge>
  </service>
</services></machine>)";
}

sim::UsbI2cBridgeService& BridgeServiceTest::service()
{
    // dynamic_cast on a reference throws std::bad_cast if the registered program is of another
    // type.
    return dynamic_cast<sim::UsbI2cBridgeService&>(
        *machine().component<sim::Services>().program(L"VmkService"));
}

uint32_t BridgeServiceTest::serviceProcessId()
{
    return machine().component<sim::Services>().status(L"VmkService")->processId;
}

std::optional<std::vector<uint8_t>> BridgeServiceTest::call(sim::UsbI2cBridgeService::Pipe pipe,
                                                            const std::vector<uint8_t>& request, DWORD replySize)
{
    const std::string name = sim::toUtf8(service().pipeName(pipe));
    std::vector<uint8_t> reply(replySize);
    DWORD read = 0;
    // CallNamedPipeA takes a non-const buffer; the wait is 35000 ms.
    if (!CallNamedPipeA(name.c_str(), const_cast<uint8_t*>(request.data()), DWORD(request.size()), reply.data(),
                        replySize, &read, 35000))
        return std::nullopt;
    reply.resize(read);
    return reply;
}

std::vector<uint8_t> BridgeServiceTest::header(uint32_t first, uint32_t bridge, uint32_t third, uint32_t fourth)
{
    // Four 32-bit values, low byte first, make 16 bytes: header(0, 1, 0, 5) is 0 0 0 0 1 0 0 0 0 0
    // 0 0 5 0 0 0.
    std::vector<uint8_t> bytes;
    for (uint32_t value : {first, bridge, third, fourth})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(value >> shift));
    return bytes;
}

} // namespace test
