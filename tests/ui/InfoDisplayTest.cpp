// The default view model's information about the current display, through the program's own
// displays and DDC/CI plug-ins on a simulated monitor with a real EDID.
#include "UiFixture.h"

#include <presenter/CurrentProduct.h>

#include <sim/Text.h>

#include <nlohmann/json.hpp>

namespace {

using test::DeskMonitor;

class InfoDisplayTest : public test::UiTest {
protected:
    explicit InfoDisplayTest(const DeskMonitor& monitor = {}, DdcKind ddc = DdcKind::Program)
        : UiTest(test::uiDeskDescription(monitor)), ddc_(ddc)
    {
    }
    void SetUp() override
    {
        startProduct(ddc_);
        openDialog();
    }
    nlohmann::json info() { return nlohmann::json::parse(sim::toUtf8(external(L"getData", {L"info.display"}))); }

private:
    DdcKind ddc_;
};

// The DDC/CI plug-in's base class reads the firmware level and names the back end at
// enumeration (the brand's does neither).
class BaseDdcInfoDisplayTest : public InfoDisplayTest {
protected:
    BaseDdcInfoDisplayTest() : InfoDisplayTest({}, DdcKind::Base) {}
};

TEST_F(BaseDdcInfoDisplayTest, DescribesTheCurrentDisplayFromItsEdidModeAndMonitor)
{
    // Any case of the name; the entries in their fixed order.
    EXPECT_EQ(external(L"getData", {L"INFO.DISPLAY"}),
              LR"j({"name":"info.display","Manufacturer":"AOC","Description":"27G1G4","PNP_ID":"AOC2701",)j"
              LR"j("serial_num":"96300000","manu_date":"Week 47, 2019","edid_rev":"1.3","firmware_ver":258,)j"
              LR"j("display_sig":"Digital","current_timing":"1920 x 1080 @60 Hz","timing_recommend":"1920x 1080 @60 Hz",)j"
              LR"j("screen_size":"600mm x 340mm (~27)","display_gamma":"2.20","red_chrom":"Rx 0.684 - Ry 0.309",)j"
              LR"j("green_chrom":"Gx 0.253 - Gy 0.668","blue_chrom":"Bx 0.147 - By 0.078",)j"
              LR"j("white_point":"Wx 0.312 - Wy 0.329","primary_disp":"Primary","ddc":1,"ddc_api":"Vista API"})j");
}

class QuotedNameTest : public InfoDisplayTest {
protected:
    QuotedNameTest() : InfoDisplayTest(DeskMonitor{"AOC \"27\\G\"", {}, {}, {}}) {}
};

TEST_F(QuotedNameTest, AMonitorNameWithQuotesAndBackslashesStillMakesValidJson)
{
    EXPECT_EQ(info()["Description"], "AOC \"27\\G\"");
}

class BrandMonitorTest : public InfoDisplayTest {
protected:
    // The vendor code "KWZ" and an analogue input of level 1.
    BrandMonitorTest() : InfoDisplayTest(DeskMonitor{{}, {{8, 0x2E}, {9, 0xFA}, {20, 0x20}}, {}, {}}) {}
};

TEST_F(BrandMonitorTest, TheBrandsCodeIsShownAsItsName)
{
    const nlohmann::json object = info();
    EXPECT_EQ(object["Manufacturer"], "TAVO");
    EXPECT_EQ(object["display_sig"], "Analog0.714,0.286");
}

class WithoutDdcPluginTest : public InfoDisplayTest {
protected:
    WithoutDdcPluginTest() : InfoDisplayTest({}, DdcKind::None) {}
};

TEST_F(WithoutDdcPluginTest, TheMissingPluginIsReportedInsideTheObject)
{
    const nlohmann::json object = info();
    EXPECT_EQ(object["firmware_ver"], "n/a");
    EXPECT_EQ(object["ddc"], 0);
    EXPECT_EQ(object["ddc_api"], "NULL API");
    EXPECT_EQ(object["screen_size"], "600mm x 340mm (~27)");
}

class CommercialTest : public InfoDisplayTest {
protected:
    // VCP C6 at 131 marks a commercial-capable monitor; this one is no commercial model.
    CommercialTest() : InfoDisplayTest(DeskMonitor{{}, {}, "C6", R"(<vcp code="C6" max="255" current="131"/>)"}) {}
};

TEST_F(CommercialTest, ARememberedCommercialMonitorIsDeniedByTheCurrentOnesAnswer)
{
    ASSERT_TRUE(VMK::currentStorage()->setDword(VMK::IStorage::kUserScope, L"CommericalConnected", 1));
    const std::wstring remembered = LR"({"name":"info.has_commercial","value":"1"})";
    const std::wstring denied = LR"({"name":"info.has_commercial","value":"0"})";
    // The first request finds no cached C6 and starts its read; the answer follows the value.
    const std::wstring first = external(L"getData", {L"info.has_commercial"});
    EXPECT_TRUE(first == remembered || first == denied);
    EXPECT_TRUE(test::waitUntil([&] { return external(L"getData", {L"info.has_commercial"}) == denied; }));
}

TEST_F(InfoDisplayTest, WithoutAnyRememberedCommercialMonitorTheAnswerIsNo)
{
    EXPECT_EQ(external(L"getData", {L"info.has_commercial"}), LR"({"name":"info.has_commercial","value":"0"})");
}

} // namespace
