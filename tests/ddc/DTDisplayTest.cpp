// The SDK display wrapper: the family chosen by driver type, and data moved through staging
// buffers, never more than the SDK display reports nor more than the caller's buffer holds.
#include "ScriptedSdkDisplay.h"

#include <DTDisplayFamilies.h>
#include <DisplayKey.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using test::ScriptedSdkDisplay;

TEST(DTDisplayTest, EachDriverFamilyGetsItsWrapperAndTheBridgeNone)
{
    const struct {
        int driverType;
        const char* family; // null: no wrapper
    } cases[] = {
        {kDriverIntelCui, "intel"},      {kDriverAmd, "amd"},   {kDriverNvidia, "nvidia"},
        {kDriverGeneric, "gpu"},         {kDriverIntelControlLibrary, "intelControl"},
        {kDriverUsbI2cBridge, nullptr},  {0, nullptr},
    };
    for (const auto& c : cases) {
        auto display = std::make_shared<ScriptedSdkDisplay>(c.driverType);
        display->SetHandle(7);
        std::shared_ptr<VMK::DTDisplay> wrapper = VMK::makeDTDisplay(display.get());
        if (c.family == nullptr) {
            EXPECT_EQ(wrapper, nullptr) << c.driverType;
            continue;
        }
        ASSERT_NE(wrapper, nullptr) << c.driverType;
        EXPECT_STREQ(wrapper->familyName(), c.family);
        EXPECT_EQ(wrapper->GetDriverType(), c.driverType);
        // The wrapper never owns the SDK display: it stays usable once the wrapper is gone.
        wrapper.reset();
        EXPECT_EQ(display->GetHandle(), 7u);
    }
    EXPECT_EQ(VMK::makeDTDisplay(nullptr), nullptr);
}

TEST(DTDisplayTest, CapabilitiesCopyTheReportedBytesUpToTheStagingBuffer)
{
    const struct {
        size_t textLength;
        int reported;
        int expectedLength;
    } cases[] = {
        {300, -1, 300},
        // A display reporting more than the buffer it was given: the caller gets the buffer.
        {9000, 9500, VMK::DTDisplay::kCapabilitiesSize},
    };
    for (const auto& c : cases) {
        ScriptedSdkDisplay display(kDriverGeneric);
        display.capabilities = std::string(c.textLength, 'c');
        display.reportedLength = c.reported;
        VMK::GdiDisplay wrapper(&display);
        std::vector<char> buffer(VMK::DTDisplay::kCapabilitiesSize + 16, 'x');
        int length = 0;
        ASSERT_TRUE(wrapper.GetCapString(buffer.data(), &length));
        EXPECT_EQ(length, c.expectedLength);
        EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(length)), std::string(length, 'c'));
        EXPECT_EQ(buffer[static_cast<size_t>(length)], 'x') << "nothing past the reported length";
    }
}

TEST(DTDisplayTest, TheEdidReadLeavesTheCallersLengthAndTextsStayTerminated)
{
    std::vector<unsigned char> edid(256);
    for (size_t i = 0; i < edid.size(); ++i)
        edid[i] = static_cast<unsigned char>(i + 1);
    ScriptedSdkDisplay display(kDriverNvidia, edid);
    display.monitorName = std::string("SER\xE9", 4);
    VMK::NVidiaDisplay wrapper(&display);

    unsigned char buffer[VMK::DTDisplay::kEdidSize] = {};
    int length = 128;
    ASSERT_TRUE(wrapper.GetEdid(buffer, &length));
    EXPECT_EQ(length, 128);
    EXPECT_TRUE(std::equal(buffer, buffer + 128, edid.begin()));
    EXPECT_EQ(buffer[128], 0);

    std::wstring name;
    wrapper.GetName(name);
    EXPECT_EQ(name, L"TST0001_SER\u00e9");

    display.monitorName = std::string(100, 'n');
    char text[VMK::DTDisplay::kTextSize] = {};
    wrapper.GetMonitorName(text);
    EXPECT_EQ(strnlen(text, sizeof text), sizeof text - 1);
}

TEST(DTDisplayTest, TransfersHandTheCallersBytesOverAndGiveBackWhatFits)
{
    ScriptedSdkDisplay display(kDriverAmd);
    display.reply = {0x6E, 0x80, 0xBE, 0x11};
    VMK::AMDDisplay wrapper(&display);

    // Length 0: the display sees a zeroed staging buffer and nothing comes back.
    unsigned char buffer[8];
    std::memset(buffer, 0xAA, sizeof buffer);
    int length = 0;
    ASSERT_TRUE(wrapper.GetData(buffer, &length));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], 0xAA);

    // Length 8: the caller's bytes go in; the four reported come back, the rest stays.
    length = 8;
    ASSERT_TRUE(wrapper.GetData(buffer, &length));
    EXPECT_EQ(display.handedIn, std::vector<unsigned char>(8, 0xAA));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 8),
              (std::vector<unsigned char>{0x6E, 0x80, 0xBE, 0x11, 0xAA, 0xAA, 0xAA, 0xAA}));

    // More than the staging buffer holds, or a negative length, is refused untouched.
    std::vector<unsigned char> big(VMK::DTDisplay::kReplySize + 1, 0x55);
    length = static_cast<int>(big.size());
    EXPECT_FALSE(wrapper.GetData1K(big.data(), &length));
    EXPECT_EQ(length, VMK::DTDisplay::kReplySize + 1);
    length = -1;
    EXPECT_FALSE(wrapper.GetData(buffer, &length));
}

} // namespace
