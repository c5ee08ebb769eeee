/*
 * Produces the application-sync machine as XML text. appSyncMachineDescription builds the base by
 * splicing EDID hex and the shared path constants into raw strings. appSyncBrandMachineDescription
 * edits that base text in place. It swaps some monitors' EDIDs for brand EDIDs and inserts a
 * DDC/CI element after each one. The edits find their place by matching exact text, so they depend
 * on the base keeping each EDID followed directly by "</edid>".
 */
#include "AppSyncMachineDescription.h"

#include "support/BrandDesk.h"
#include "support/TestEdids.h"

#include <sim/Text.h>

namespace test {

using sim::toUtf8;

namespace {

// The brand's application-key monitor: VCP 0xC6 opens colour-mode writes, VCP 0xDC offers the
// gaming modes with "Racing" (17) and "FPS" (19).
std::string brandDdcSide(const char* model)
{
    // The model is spliced into model(...) of the capability string. The DC(...) list is
    // hexadecimal, so 11 and 13 there are the 17 and 19 above. The returned element goes inside a
    // monitor, right after its EDID.
    return std::string(R"(<ddcci vcp-version="2.2">
        <capabilities>(prot(monitor)type(LCD)model()") + model + R"()vcp(10 C6 DC(03 0B 0D 0E 11 12 13 14) DF)mccs_ver(2.2))</capabilities>
        <vcp code="10" max="100" current="60"/>
        <vcp code="C6" max="0xFF" current="0x83" read-only="true"/>
        <vcp code="DC" kind="non-continuous" max="0xFF" current="13"/>
      </ddcci>)";
}

// Changes only the first occurrence. When `from` is absent the text stays as it was, with no
// error, so that monitor keeps its base EDID.
void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
}

} // namespace

// The left (BenQ) monitor becomes JYT27Q with product code 0x2701, and the right (AOC) becomes
// JYT27R with 0x2702. The middle (Dell) becomes JYT27S with 0x2703 only when brandMiddle is true.
// The mirror's HP EDID is never touched. Each anchor includes "</edid>", so the new ddcci element
// lands between "</edid>" and "<modes>".
std::string appSyncBrandMachineDescription(bool brandMiddle)
{
    std::string description = appSyncMachineDescription();
    // The middle edit runs first, while the text still holds only the base EDIDs that its anchor
    // is searched for.
    if (brandMiddle)
        replaceOnce(description, edidHex("021_Dell_DEL40EE") + "</edid>",
                    brandEdidHex(0x2703, "JYT27S") + "</edid>\n      " + brandDdcSide("JYT27S"));
    replaceOnce(description, edidHex("025_BenQ_BNQ7F05") + "</edid>",
                brandEdidHex(0x2701, "JYT27Q") + "</edid>\n      " + brandDdcSide("JYT27Q"));
    replaceOnce(description, edidHex("055_AOC_AOC2270") + "</edid>",
                brandEdidHex(0x2702, "JYT27R") + "</edid>\n      " + brandDdcSide("JYT27R"));
    // Without brandMiddle the middle monitor keeps its Dell EDID and has no ddcci element.
    return description;
}

// The monitors sit side by side at x = 0, 1920 and 3840, each 1920 wide. That makes the desktop
// 5760 wide, which matches the right edge of the Progman and WorkerW windows. The mirror has no x
// because clone-of places it on the middle monitor's source.
std::string appSyncMachineDescription()
{
    // Paths come from the shared constants through toUtf8, so the images, folders and installer
    // ids in the XML equal those the tests compare against. Each CoreWindow nested under an
    // ApplicationFrameWindow names its owning image in `process`, apart from its frame host's
    // process. "Pending" has no child window. The guard process is marked access denied, and the
    // second frame host is marked hung. The installer component's product and id are those the
    // advertised shortcut's descriptor joins.
    return R"(<machine name="appsync"><clock uptime-ms="3600000"/>
<system architecture="x64">
  <language user="0x0407" system="0x0409" ui="0x0407"/>
</system>
<displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="4">
    <monitor id="left" output="displayport" target="4352" mode="1920x1080@60" x="0">
      <edid>)" + edidHex("025_BenQ_BNQ7F05") + R"(</edid>
      <modes>1920x1080@60</modes>
    </monitor>
    <monitor id="middle" output="displayport" target="4353" mode="1920x1080@60" x="1920">
      <edid>)" + edidHex("021_Dell_DEL40EE") + R"(</edid>
      <modes>1920x1080@60</modes>
    </monitor>
    <monitor id="right" output="hdmi" target="4354" mode="1920x1080@60" x="3840">
      <edid>)" + edidHex("055_AOC_AOC2270") + R"(</edid>
      <modes>1920x1080@60</modes>
    </monitor>
    <monitor id="mirror" output="dvi" target="4355" clone-of="middle">
      <edid>)" + edidHex("020_HP_HWP2683") + R"(</edid>
      <modes>1920x1080@60</modes>
    </monitor>
  </adapter>
</displays>
<desktop>
  <process image="C:\Windows\explorer.exe">
    <window class="Progman" title="Program Manager" left="0" top="0" right="5760" bottom="1080" style="0x96000000"/>
    <window class="WorkerW" title="" left="0" top="0" right="5760" bottom="1080" style="0x96000000"/>
    <window class="CabinetWClass" title="Documents - File Explorer" left="2000" top="100" right="2800" bottom="700" style="0x16CF0000"/>
  </process>
  <process image="C:\Program Files\Tintwell\Painter\painter.exe">
    <window class="PainterFrame" title="sketch.png - Painter" left="100" top="100" right="900" bottom="700" style="0x16CF0000">
      <icon kind="small" size="16" color="#C02020"/>
    </window>
    <window class="PainterFrame" title="photo.png - Painter" left="200" top="200" right="1000" bottom="800" style="0x16CF0000"/>
  </process>
  <process image="C:\Windows\System32\dllhost.exe">
    <window class="ViewerFrame" title="Viewer - One" left="300" top="100" right="900" bottom="600" style="0x16CF0000"/>
    <window class="ViewerFrame" title="Viewer - Two" left="400" top="100" right="1000" bottom="600" style="0x16CF0000"/>
  </process>
  <process image="C:\Windows\System32\ApplicationFrameHost.exe">
    <window class="ApplicationFrameWindow" title="Calculator" left="4000" top="100" right="4400" bottom="700" style="0x16CF0000">
      <icon kind="big" size="32" color="#2080FF"/>
      <window class="Windows.UI.Core.CoreWindow" title="Calculator" left="4000" top="130" right="4400" bottom="700"
              style="0x56000000" process=")" + toUtf8(kCalculatorImage) + R"("/>
    </window>
    <window class="ApplicationFrameWindow" title="Photos" left="500" top="100" right="1500" bottom="900" style="0x16CF0000">
      <window class="Windows.UI.Core.CoreWindow" title="Photos" left="500" top="130" right="1500" bottom="900"
              style="0x56000000" process=")" + toUtf8(kPhotosImage) + R"("/>
    </window>
    <window class="ApplicationFrameWindow" title="Search" left="0" top="500" right="600" bottom="1040" style="0x16CF0000">
      <window class="Windows.UI.Core.CoreWindow" title="Cortana" left="0" top="500" right="600" bottom="1040"
              style="0x56000000" process="C:\Windows\SystemApps\Microsoft.Windows.Search_cw5n1h2txyewy\SearchUI.exe"/>
    </window>
    <window class="ApplicationFrameWindow" title="Game Hub" left="2100" top="200" right="3000" bottom="900" style="0x16CF0000">
      <window class="Windows.UI.Core.CoreWindow" title="Game Hub" left="2100" top="230" right="3000" bottom="900"
              style="0x56000000" process="C:\Windows\System32\wwahost.exe"/>
    </window>
    <window class="ApplicationFrameWindow" title="Pending" left="2200" top="300" right="2600" bottom="600" style="0x16CF0000"/>
  </process>
  <process image=")" + toUtf8(kCalculatorImage) + R"("/>
  <process image=")" + toUtf8(kPhotosImage) + R"("/>
  <process image="C:\Windows\SystemApps\Microsoft.Windows.Search_cw5n1h2txyewy\SearchUI.exe"/>
  <process image="C:\Windows\System32\wwahost.exe" bits="64">
    <module path="C:\Windows\System32\ntdll.dll"/>
    <module path="C:\Program Files\WindowsApps\Fabrikam.GameHub_2.0.0.0_x64__fab123\GameHub.dll"/>
  </process>
  <process image=")" + toUtf8(kNotesImage) + R"(">
    <window class="Windows.UI.Core.CoreWindow" title="Notes" left="3900" top="200" right="4500" bottom="800" style="0x16CF0000"/>
  </process>
  <process image="C:\Program Files\Fabrikam\Guard\guard.exe" access="denied">
    <window class="GuardWindow" title="Guard" left="3000" top="300" right="3400" bottom="600" style="0x16CF0000"/>
  </process>
  <process image=")" + toUtf8(kMapsImage) + R"("/>
  <process image="C:\Windows\System32\ApplicationFrameHost.exe" hung="true">
    <window class="ApplicationFrameWindow" title="Maps" left="4100" top="150" right="5000" bottom="900" style="0x16CF0000">
      <window class="Windows.UI.Core.CoreWindow" title="Maps" left="4100" top="180" right="5000" bottom="900"
              style="0x56000000" process=")" + toUtf8(kMapsImage) + R"("/>
    </window>
  </process>
</desktop>
<disk>
  <file path="C:\Program Files\Tintwell\Painter\painter.exe">
    <icon id="1" size="32" color="#C02020"/>
    <version file="4.2.0.0">
      <translation language="0x0409" code-page="1200"><text name="FileDescription">Painter</text></translation>
      <translation language="0x0407" code-page="1200"><text name="FileDescription">Maler</text></translation>
    </version>
  </file>
  <file path=")" + toUtf8(kCalculatorFolder) + R"(\AppxManifest.xml"><![CDATA[<?xml version="1.0" encoding="utf-8"?>
<Package xmlns="http://schemas.microsoft.com/appx/manifest/foundation/windows10">
  <Identity Name="Contoso.Calculator" Publisher="CN=Contoso" Version="1.2.3.0"/>
  <Properties><DisplayName>Contoso Calculator</DisplayName><Logo>Assets/Logo.png</Logo></Properties>
</Package>]]></file>
  <file path="C:\Program Files\WindowsApps\Contoso.Photos_5.0.0.0_x64__8wekyb3d8bbwe\AppxManifest.xml"><![CDATA[<?xml version="1.0" encoding="utf-8"?>
<Package><Properties><DisplayName>ms-resource:AppName</DisplayName></Properties></Package>]]></file>
  <file path="C:\Program Files\WindowsApps\Contoso.Maps_1.0.0.0_x64__8wekyb3d8bbwe\AppxManifest.xml"><![CDATA[<?xml version="1.0" encoding="utf-8"?>
<Package><Properties><DisplayName>Contoso Maps</DisplayName></Properties></Package>]]></file>
</disk>
<installer>
  <component product=")" + toUtf8(kSuiteProduct) + R"(" feature="Complete" id=")" + toUtf8(kSuiteComponent) + R"("
             path="C:\Program Files\Fabrikam\Suite\Suite.exe"/>
</installer>
</machine>)";
}

} // namespace test
