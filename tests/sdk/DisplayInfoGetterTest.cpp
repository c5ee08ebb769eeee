// The display-information getter over the display cache: properties of a display's record and
// of its EDID, from real monitors' EDIDs and built ones, and its results.
#include "SdkFakes.h"
#include "support/MachineTest.h"
#include "support/TestEdids.h"

#include <Caching.h>
#include <VMKDisplaySystem.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Edid = std::array<unsigned char, 128>;

Edid realEdid(const char* name)
{
    const std::vector<unsigned char> bytes = test::edidBytes(name);
    Edid edid{};
    std::copy_n(bytes.begin(), 128, edid.begin());
    return edid;
}

// An EDID with the manufacturer letters, product code and serial number only.
Edid builtEdid(unsigned char id0, unsigned char id1, std::array<unsigned char, 4> serial = {})
{
    Edid edid{};
    edid[8] = id0;
    edid[9] = id1;
    edid[10] = 0x34;
    edid[11] = 0x12;
    std::copy(serial.begin(), serial.end(), edid.begin() + 12);
    return edid;
}

class DisplayInfoGetterTest : public test::MachineTest {
protected:
    DisplayInfoGetterTest()
    {
        system_ = new CVMKDisplaySystem;
        g_displaySystem = system_;
        system_->Initialize("SDK");
    }
    ~DisplayInfoGetterTest() override { system_->Release(); }

    sDisplayCacheEntry& record(int index) { return g_pCaching->Section()->records[index]; }

    // The property's text for a display whose record (index 3) holds `edid`; "<n>" for a
    // negative result n.
    std::string property(int id, const Edid& edid, int size = 128)
    {
        std::memcpy(record(3).edid, edid.data(), 128);
        std::memset(record(3).manufacturerName, 0, sizeof record(3).manufacturerName);
        return ask(3, id, size);
    }

    std::string ask(int index, int id, int size = 128)
    {
        test::FakeDisplay display(kDriverGeneric, index);
        std::vector<char> buffer(size + 4, '#');
        int given = size;
        const int result = g_pCaching->GetDisplayInfo(&display, id, buffer.data(), &given);
        if (result < 0) {
            EXPECT_EQ(std::string(buffer.data(), 4), "####") << id; // nothing was copied
            return "<" + std::to_string(result) + ">";
        }
        return std::string(buffer.data());
    }

    CVMKDisplaySystem* system_ = nullptr;
};

TEST_F(DisplayInfoGetterTest, PropertiesOfRealMonitors)
{
    const Edid dell = realEdid("021_Dell_DEL40EE");
    struct Case {
        int id;
        std::string text;
    };
    const Case cases[] = {
        {100, "Dell"},
        {117, "DELL S2817Q"},
        {118, "DEL40EE"},
        {119, "J42MC774133I"},
        {120, "Week 27, 2017"},
        {121, "1.4"},
        {122, "Digital "},
        {123, "3840x 2160 @59 Hz"},
        {124, "620 x 340mm(~28\") "},
        {125, "2.20"},
        {126, "Rx 0.633 - Ry 0.340"},
        {129, "Wx 0.313 - Wy 0.329"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(property(c.id, dell), c.text) << c.id;

    // Acer's serial number is rebuilt from its descriptor (line feed left out), its 32-bit
    // serial and the descriptor's tail.
    EXPECT_EQ(property(119, realEdid("012_Acer_ACR01A6")), "ETLNZ08010421010604F03210");
    EXPECT_EQ(property(119, realEdid("016_Acer_ACR0753")), "MMT8ZEE012857270C7F5572");
    EXPECT_EQ(property(100, realEdid("042_Others_AAA0000")), "Legacy Device");
    EXPECT_EQ(property(117, realEdid("011_LG_Display_LGD0540")), "<-2>");
}

TEST_F(DisplayInfoGetterTest, BuiltEdids)
{
    struct Case {
        int id;
        Edid edid;
        std::string text;
    };
    Edid analog = builtEdid(0x04, 0x72);
    analog[20] = 0x20;
    analog[16] = 12;
    analog[17] = 32;
    analog[21] = 60;
    analog[22] = 34;
    Edid zeroTotals = builtEdid(0x04, 0x72);
    zeroTotals[24] = 0x02;
    zeroTotals[54] = 0x10; // a pixel clock, no sizes
    const Edid lg = builtEdid(0x1E, 0x6D, {0x39, 0x30, 0x00, 0x00});
    const Case cases[] = {
        {100, builtEdid(0x04, 0x72), "Acer"},
        {118, builtEdid(0x04, 0x72), "ACR1234"},
        {100, builtEdid(0x00, 0x00), "Legacy Display"},
        {118, builtEdid(0x00, 0x00), "UNK1234"},
        {119, lg, "0C345"},                                                   // 12345 = 12 * 1000 + 345
        {119, builtEdid(0x04, 0x72, {0x39, 0x30, 0x00, 0x00}), "39300000"},  // no rule, no descriptor
        {119, builtEdid(0x21, 0x31, {0x04, 0x03, 0x02, 0x01}), "4660"},      // "HIQ": "1234" read as hexadecimal
        {119, builtEdid(0x6A, 0x56, {0x02, 0x01, 0x04, 0x03}), "07720258"},  // "ZRV": 0x0304, 0x0102
        {120, analog, "Week 12, 2022"},
        {120, [&] { Edid e = lg; e[16] = 12; e[17] = 32; return e; }(), "Month 12, 2022"},
        {122, analog, "Analog 0.714,0.286"},
        {124, analog, "600 x 340mm(~27\") "},
        {123, zeroTotals, "0x 0 @ 0 Hz"},
        {123, builtEdid(0x04, 0x72), "0x 0 @ 0 Hz"}, // no preferred timing
    };
    for (const Case& c : cases)
        EXPECT_EQ(property(c.id, c.edid), c.text) << c.id;
}

TEST_F(DisplayInfoGetterTest, ResultsAndTheRecordsTexts)
{
    const Edid acer = builtEdid(0x04, 0x72);
    for (int id : {101, 102, 105, 107, 112, 113, 114, 115, 131})
        EXPECT_EQ(property(id, acer), "<-3>") << id;
    for (int id : {99, 106, 130, 132})
        EXPECT_EQ(property(id, acer), "<-2>") << id;
    EXPECT_EQ(ask(9, 118), "<-1>");
    EXPECT_EQ(ask(-1, 118), "<-1>");
    EXPECT_EQ(property(118, acer, 7), "<-4>"); // no room for the terminator
    EXPECT_EQ(property(118, acer, 8), "ACR1234");

    // The PnP id and a derived manufacturer give their length back.
    test::FakeDisplay display(kDriverGeneric, 3);
    char text[32];
    int size = sizeof text;
    EXPECT_EQ(g_pCaching->GetDisplayInfo(&display, 118, text, &size), 0);
    EXPECT_EQ(size, 7);
    size = sizeof text;
    EXPECT_EQ(g_pCaching->GetDisplayInfo(&display, 100, text, &size), 0);
    EXPECT_EQ(size, 4);
    // ... and the name is kept in the record for the next question.
    EXPECT_STREQ(record(3).manufacturerName, "Acer");
    std::strcpy(record(3).manufacturerName, "Kept");
    EXPECT_EQ(ask(3, 100), "Kept");

    // A text another process left without its terminator ends at its field's end.
    std::memset(record(3).adapterDeviceName, 'D', sizeof record(3).adapterDeviceName);
    EXPECT_EQ(ask(3, 104), std::string(60, 'D'));
    EXPECT_EQ(ask(3, 104, 60), "<-4>");
    std::strcpy(record(3).spareText230, "spare");
    EXPECT_EQ(ask(3, 103), "spare");
}

} // namespace
