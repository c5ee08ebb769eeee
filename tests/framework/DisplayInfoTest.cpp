/*
 * Checks a DisplayInfo record's starting state and that a copy keeps its own strings and list. A
 * default record has only its size and outputTechnology set; every other number, string, flag and
 * list is zero, empty or false.
 */
#include <DisplayInfo.h>

#include <gtest/gtest.h>

using namespace VMK;

namespace {

TEST(DisplayInfoTest, ANewRecordIsEmptyWithUnknownOutputTechnology)
{
    const DisplayInfo info;
    // The size field starts at the record's own byte size.
    EXPECT_EQ(info.size, static_cast<std::int32_t>(sizeof(DisplayInfo)));
    EXPECT_EQ(info.outputTechnology, -1);
    for (std::int32_t number : {info.displayId, info.backendKey.low, info.backendKey.high, info.videoInput,
                                info.nativeWidth, info.nativeHeight, info.nativeRefreshRate, info.stateFlags}) {
        EXPECT_EQ(number, 0);
    }
    for (const std::wstring* text : {&info.adapterString, &info.adapterName, &info.adapterId, &info.monitorId,
                                     &info.manufacturer, &info.modelId, &info.pnpId, &info.monitorName,
                                     &info.serialNumber, &info.twinInstance}) {
        EXPECT_TRUE(text->empty());
    }
    EXPECT_FALSE(info.isPrimary || info.isActive || info.sharesAdapter);
    EXPECT_TRUE(info.adapterDisplays.empty());
}

TEST(DisplayInfoTest, ACopyIsIndependentOfItsOriginal)
{
    DisplayInfo original;
    original.displayId = 0x10001;
    original.monitorName = L"Orbis 27";
    original.adapterDisplays = {0x10001, 0x20001, 0x30001};

    // After the copy, the original's list gains 0x40001 and its name changes, yet the copy keeps
    // three ids and "Orbis 27". So the copy owns its list and string and shares neither with the
    // original.
    DisplayInfo copy = original;
    original.adapterDisplays.push_back(0x40001);
    original.monitorName = L"changed";

    EXPECT_EQ(copy.adapterDisplays, (std::list<std::int32_t>{0x10001, 0x20001, 0x30001}));
    EXPECT_EQ(copy.monitorName, L"Orbis 27");
    EXPECT_EQ(copy.displayId, 0x10001);
}

} // namespace
