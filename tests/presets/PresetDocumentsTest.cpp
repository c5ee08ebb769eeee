// The display preset file and the export file: what is written, what is read back, and what a
// damaged or foreign file gives.
#include <PresetDocuments.h>

#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using VMK::DisplayPresets;
using VMK::VcpPairs;

// Zeta comes before alpha because the order compares character codes, and 'Z' (90) is below 'a'
// (97). Pairs keep the order they were set in: 0x12 is written as 18 before 0x10 as 16, with codes
// in decimal. The default preset element follows every preset, and no Factory Default preset is
// written.
TEST(PresetDocumentsTest, TheFileListsUserPresetsInCodeOrderThenTheDefault)
{
    DisplayPresets presets;
    presets.setPairs(L"alpha", {{0x10, 50}});
    presets.setPairs(L"Zeta", {{0x12, -1}, {0x10, 7}});
    presets.setDefaultPreset(L"alpha");
    pugi::xml_document document;
    VMK::buildPresetFile(presets, document);
    EXPECT_EQ(test::xmlText(document),
              "<?xml version=\"1.0\"?>"
              "<preset name=\"Zeta\"><pair><vcp value=\"18\"/><value value=\"-1\"/></pair>"
              "<pair><vcp value=\"16\"/><value value=\"7\"/></pair></preset>"
              "<preset name=\"alpha\"><pair><vcp value=\"16\"/><value value=\"50\"/></pair></preset>"
              "<default_preset value=\"alpha\"/>");

    // The document is serialised and parsed again, so what is read back is the text a file would
    // hold and not the in-memory tree.
    const DisplayPresets read = VMK::readPresetFile(test::parsedXml(test::xmlText(document)));
    EXPECT_TRUE(read.isLoaded());
    VcpPairs pairs;
    ASSERT_TRUE(read.getPairs(L"Zeta", pairs));
    EXPECT_EQ(pairs, (VcpPairs{{0x12, -1}, {0x10, 7}}));
    std::wstring defaultName;
    EXPECT_TRUE(read.getDefaultPreset(defaultName));
    EXPECT_EQ(defaultName, L"alpha");
}

// With no presets and no default, only the declaration is written. Reading it still marks the set
// loaded, and the count of 1 matches the Factory Default entry that the other tests find without
// it ever being written.
TEST(PresetDocumentsTest, AnEmptySetIsADeclarationThatReadsBackAsALoadedNewSet)
{
    pugi::xml_document document;
    VMK::buildPresetFile(DisplayPresets(), document);
    EXPECT_EQ(test::xmlText(document), "<?xml version=\"1.0\"?>");
    const DisplayPresets read = VMK::readPresetFile(test::parsedXml(test::xmlText(document)));
    EXPECT_TRUE(read.isLoaded());
    EXPECT_EQ(read.count(), 1);
}

// Removing the preset leaves the stored default name in place, so the writer still emits it. The
// reader drops a default that names no preset it read.
TEST(PresetDocumentsTest, ADefaultNamingARemovedPresetIsWrittenAndIgnoredOnReading)
{
    DisplayPresets presets;
    presets.setPairs(L"Game", {{0x10, 80}});
    presets.setDefaultPreset(L"Game");
    presets.remove(L"Game");
    pugi::xml_document document;
    VMK::buildPresetFile(presets, document);
    EXPECT_NE(test::xmlText(document).find("<default_preset value=\"Game\"/>"), std::string::npos);
    std::wstring defaultName;
    EXPECT_FALSE(VMK::readPresetFile(document).getDefaultPreset(defaultName));
}

// A preset saved with an empty pair list is left out on reading, so a name alone does not survive
// a save and load.
TEST(PresetDocumentsTest, APresetSavedWithoutPairsIsGoneAfterReading)
{
    DisplayPresets presets;
    presets.setPairs(L"Named only", {});
    pugi::xml_document document;
    VMK::buildPresetFile(presets, document);
    EXPECT_FALSE(VMK::readPresetFile(document).contains(L"Named only"));
}

// A pair is kept only when it has both elements and both value attributes are whole decimal
// numbers that fit an int. An empty value reads as 0, and -2147483648 is accepted. Of the four
// presets, the two without a usable name are dropped, and the file's Factory Default does not
// replace the built-in one, so the count is 2: Mixed and Factory Default.
TEST(PresetDocumentsTest, UnreadablePairsAndNamelessPresetsAreSkipped)
{
    const DisplayPresets read = VMK::readPresetFile(test::parsedXml(
        "<preset name=\"Mixed\">"
        "<pair><vcp value=\"16\"/><value value=\"40\"/></pair>"   // taken
        "<pair><value value=\"1\"/></pair>"                       // no vcp
        "<pair><vcp value=\"18\"/></pair>"                        // no value
        "<pair><vcp/><value value=\"3\"/></pair>"                 // no attribute
        "<pair><vcp value=\"0x10\"/><value value=\"3\"/></pair>"  // not decimal
        "<pair><vcp value=\"16\"/><value value=\"4294967296\"/></pair>" // beyond int
        "<pair><vcp value=\"16\"/><value value=\"12abc\"/></pair>"  // trailing text
        "<pair><vcp value=\"20\"/><value value=\"\"/></pair>"        // empty reads 0
        "<pair><vcp value=\"18\"/><value value=\"-2147483648\"/></pair>"
        "</preset>"
        "<preset><pair><vcp value=\"16\"/><value value=\"1\"/></pair></preset>"
        "<preset name=\"\"><pair><vcp value=\"16\"/><value value=\"1\"/></pair></preset>"
        "<preset name=\"Factory Default\"><pair><vcp value=\"16\"/><value value=\"1\"/></pair></preset>"));
    EXPECT_EQ(read.count(), 2);
    VcpPairs pairs;
    ASSERT_TRUE(read.getPairs(L"Mixed", pairs));
    // These are the three pairs that passed, in file order; the six rejected pairs leave no trace.
    EXPECT_EQ(pairs, (VcpPairs{{16, 40}, {20, 0}, {18, -2147483648}}));
    // The file asked for 16 → 1, but Factory Default still holds 0x04 → 1, because a file never
    // overwrites it.
    read.getPairs(L"Factory Default", pairs);
    EXPECT_EQ(pairs, (VcpPairs{{0x04, 1}}));
}

// The name is written into the text as UTF-8 bytes and parsed back to the same wide string.
TEST(PresetDocumentsTest, NamesBeyondAsciiRoundTripInUtf8)
{
    DisplayPresets presets;
    presets.setPairs(L"R\u00e9glage \u6e38\u620f", {{0x10, 1}});
    pugi::xml_document document;
    VMK::buildPresetFile(presets, document);
    EXPECT_NE(test::xmlText(document).find("R\xC3\xA9glage \xE6\xB8\xB8\xE6\x88\x8F"), std::string::npos);
    EXPECT_TRUE(VMK::readPresetFile(test::parsedXml(test::xmlText(document))).contains(L"R\u00e9glage \u6e38\u620f"));
}

// The root carries the model id as pnp, and presets appear in the requested order, B before A.
// Factory Default is skipped, a name with no preset (Missing) becomes an empty preset element, and
// the default preset is not exported.
TEST(PresetDocumentsTest, AnExportNamesTheModelAndTheRequestedPresetsInTheirOrder)
{
    DisplayPresets presets;
    presets.setPairs(L"A", {{0x10, 1}});
    presets.setPairs(L"B", {{0x12, 2}});
    presets.setDefaultPreset(L"A");
    pugi::xml_document document;
    VMK::buildExportFile(presets, L"DEL40EE", {L"B", L"Factory Default", L"Missing", L"A"}, document);
    EXPECT_EQ(test::xmlText(document),
              "<?xml version=\"1.0\"?><presets pnp=\"DEL40EE\">"
              "<preset name=\"B\"><pair><vcp value=\"18\"/><value value=\"2\"/></pair></preset>"
              "<preset name=\"Missing\"/>"
              "<preset name=\"A\"><pair><vcp value=\"16\"/><value value=\"1\"/></pair></preset>"
              "</presets>");
}

// name becomes the test's suffix, file is the XML text to import, and accepted is what
// importPresetFile must return.
struct ImportCase {
    const char* name;
    const char* file;
    bool accepted;
};

class PresetImportTest : public ::testing::TestWithParam<ImportCase> {};

// An accepted file replaces Game's pairs with its own 16 → 70 and 18 → 30. It leaves Kept, which
// the file does not name, untouched, and it never overwrites Factory Default even though the file
// gives it 16 → 5. A refused file changes nothing.
TEST_P(PresetImportTest, OnlyAPresetsRootWithAModelIsImported)
{
    DisplayPresets presets;
    presets.setPairs(L"Game", {{0x10, 1}});
    presets.setPairs(L"Kept", {{0x12, 9}});
    EXPECT_EQ(VMK::importPresetFile(test::parsedXml(GetParam().file), presets), GetParam().accepted);
    VcpPairs pairs;
    presets.getPairs(L"Game", pairs);
    EXPECT_EQ(pairs, GetParam().accepted ? (VcpPairs{{0x10, 70}, {0x12, 30}}) : (VcpPairs{{0x10, 1}}));
    presets.getPairs(L"Kept", pairs);
    EXPECT_EQ(pairs, (VcpPairs{{0x12, 9}}));
    presets.getPairs(L"Factory Default", pairs);
    EXPECT_EQ(pairs, (VcpPairs{{0x04, 1}}));
}

// This is shared preset text for each case: Game with two pairs, plus a Factory Default the import
// must ignore.
#define GAME_PRESET                                                                                                    \
    "<preset name=\"Game\"><pair><vcp value=\"16\"/><value value=\"70\"/></pair>"                                     \
    "<pair><vcp value=\"18\"/><value value=\"30\"/></pair></preset>"                                                  \
    "<preset name=\"Factory Default\"><pair><vcp value=\"16\"/><value value=\"5\"/></pair></preset>"

// An empty pnp is accepted, but a missing pnp attribute, another root element, a bare preset file
// or empty text are each refused.
INSTANTIATE_TEST_SUITE_P(
    Files, PresetImportTest,
    ::testing::Values(ImportCase{"Valid", "<presets pnp=\"DEL40EE\">" GAME_PRESET "</presets>", true},
                      ImportCase{"AnyModel", "<presets pnp=\"\">" GAME_PRESET "</presets>", true},
                      ImportCase{"NoModel", "<presets>" GAME_PRESET "</presets>", false},
                      ImportCase{"OtherRoot", "<settings pnp=\"DEL40EE\">" GAME_PRESET "</settings>", false},
                      ImportCase{"PresetFileInstead", GAME_PRESET, false},
                      ImportCase{"Empty", "", false}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

} // namespace
