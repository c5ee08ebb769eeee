#include "BrandDesk.h"

#include "support/TestEdids.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace test {

// The maker's PnP code "KWZ", the product code and monitor name given, one block with its
// checksum.
std::string brandEdidHex(uint16_t productCode, const std::string& name)
{
    std::vector<unsigned char> edid = edidBytes("021_Dell_DEL40EE");
    edid.resize(128);
    edid[126] = 0; // no extension blocks follow
    edid[8] = 0x2E; // K W Z in five-bit letters
    edid[9] = 0xFA;
    edid[10] = static_cast<unsigned char>(productCode & 0xFF);
    edid[11] = static_cast<unsigned char>(productCode >> 8);
    renameEdid(edid, name);
    mendEdidChecksum(edid);
    return edidHexOf(edid);
}

// Two of the brand's monitors, a gaming model in sRGB and a commercial one in Night View, and
// another maker's monitor that offers a colour mode too, each listing the colour modes (0xDC) it
// offers. The application key (0xC6) opens
// the brand's monitors to colour-mode writes and leaves the other maker's closed. The
// installation knows its support page.
std::string brandDesk()
{
    auto monitor = [](const std::string& id, const std::string& edid, const std::string& model, const char* key,
                      const char* mode, const char* modes) {
        return R"(<monitor id=")" + id + R"(" output="hdmi"><edid>)" + edid + R"(</edid>
        <ddcci vcp-version="2.2">
          <capabilities>(prot(monitor)type(LCD)model()" + model + R"()vcp(10 12 C6 DC()" + modes + R"() DF)mccs_ver(2.2))</capabilities>
          <vcp code="10" max="100" current="60"/>
          <vcp code="12" max="100" current="50"/>
          <vcp code="C6" max="0xFF" current=")" + key + R"(" read-only="true"/>
          <vcp code="DC" kind="non-continuous" max="0xFF" current=")" + mode + R"("/>
        </ddcci></monitor>)";
    };
    return R"(<machine name="brand-desk"><displays><adapter name="NVIDIA GeForce RTX 3060" sources="3">)" +
           monitor("gaming", brandEdidHex(0x2701, "JYT27Q"), "JYT27Q", "0x83", "13", "03 0B 0D 0E 11 12 13 14") +
           monitor("commercial", brandEdidHex(0x3201, "QXM32"), "QXM32", "0x84", "22", "00 03 0B 0D 15 16 17 18") +
           monitor("other", edidHex("030_AOC_AOC2701"), "Q27", "0x00", "3", "03 0B") +
           R"(</adapter></displays>
  <registry><key path="HKLM\SOFTWARE\Vellmark\TAVO Monovue">
    <value name="SupportUrl">https://support.tavo.example/monovue?</value>
  </key></registry></machine>)";
}

} // namespace test
