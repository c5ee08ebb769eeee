// The partition settings file's XML: what is written, what reading keeps.
#include <DPSettingsFile.h>

#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using VMK::ZoneList;
using VMK::ZoneRect;

TEST(DPSettingsFileTest, AllFourSetsAreWrittenInOrderWithFloatsAsTheLibraryWritesThem)
{
    VMK::CustomSets sets;
    // Only set 1 has a zone; the other three are still written as empty elements.
    sets[1] = {{0, 0, 1.0f / 3.0f, 1}};
    pugi::xml_document document;
    VMK::buildSettingsFile(sets, document);
    // The root element is spelt DPSetings; 1/3 as a float is written with nine significant digits,
    // 0.333333343, which reads back as the same float, while 0 and 1 are written without decimals.
    EXPECT_EQ(test::xmlText(document), "<?xml version=\"1.0\"?><DPSetings><custom/><custom1><grid left=\"0\" top=\"0\" "
                                "right=\"0.333333343\" bottom=\"1\"/></custom1><custom2/><custom3/></DPSetings>");
    EXPECT_EQ(VMK::readCustomSet(test::parsedXml(test::xmlText(document)), 1), sets[1]);
}

TEST(DPSettingsFileTest, EverySetRoundTrips)
{
    VMK::CustomSets sets;
    sets[0] = {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    sets[1] = {{0.1f, 0.2f, 0.3f, 0.4f}};
    sets[2] = {{0, 0, 2.0f / 3.0f, 0.25f}};
    sets[3] = {{0, 0, 1, 1}};
    pugi::xml_document document;
    VMK::buildSettingsFile(sets, document);
    const pugi::xml_document read = test::parsedXml(test::xmlText(document));
    // Each index from 0 to kCustomSets − 1 reads back the zones it was given, in the same order.
    for (int index = 0; index < VMK::kCustomSets; ++index)
        EXPECT_EQ(VMK::readCustomSet(read, index), sets[static_cast<size_t>(index)]) << index;
}

TEST(DPSettingsFileTest, ValuesAreClampedAndOnlyProperZonesKept)
{
    // On reading, each value is clamped to 0 to 1, a missing or unreadable one counts as 0, and a
    // zone is kept only when left is below right and top is below bottom.
    const pugi::xml_document read = test::parsedXml(
        "<DPSetings><custom2>"
        "<grid left=\"0.5\" top=\"0\" right=\"0.5\" bottom=\"1\"/>"     // no width
        "<grid left=\"0.5\" top=\"0\" right=\"1.2\" bottom=\"1\"/>"     // right clamped to 1
        "<grid left=\"abc\" top=\"-3\" right=\"0.25\" bottom=\"0.5\"/>" // text reads 0, -3 clamps to 0
        "<grid left=\"nan\" top=\"0\" right=\"1\" bottom=\"1\"/>"       // NaN never orders
        "<grid left=\"0\" top=\"0\" right=\"inf\" bottom=\"1\"/>"       // infinity clamps to 1
        "<grid top=\"0\" right=\"1\"/>"                                  // missing bottom reads 0
        "</custom2></DPSetings>");
    // The kept zones are the second, third and fifth grids, in the file's order.
    EXPECT_EQ(VMK::readCustomSet(read, 2),
              (ZoneList{{0.5f, 0, 1, 1}, {0, 0, 0.25f, 0.5f}, {0, 0, 1, 1}}));
    EXPECT_TRUE(VMK::readCustomSet(read, 0).empty());
    // A set with no element reads as empty, and so does one in a document without it.
    EXPECT_TRUE(VMK::readCustomSet(test::parsedXml("<DPSetings/>"), 0).empty());
}

} // namespace
