// The brand's colour-mode settings over the DDC/CI stand-in: the ".txml" file written and read
// back, resets of a colour mode, and what happens when the monitor or the plug-in does not answer.
#include "PresetPluginFixture.h"

#include <IPlaytoneJob.h>
#include <Playtone.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::DisplaysStandIn;
using test::fileText;
using test::writeFileText;
using Write = test::DdcStandIn::Write;

constexpr int kDell = 0x10001;
const int kTableCodes[] = {0xDC, 0x10, 0x12, 0x87, 0x8A, 0x16, 0x18, 0x1A, 0x14, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE7};

class PlaytoneTest : public test::PresetPluginTest {
protected:
    void SetUp() override
    {
        start({DisplaysStandIn::record(kDell, L"DEL40EE", L"J42MC774133I")}, test::PresetKind::Brand);
        settings_ = dynamic_cast<VMK::Playtone*>(&presets());
        ASSERT_NE(settings_, nullptr);
        ddc().list(0xDC, {0x00, 0x01, 0x0B});
    }

    VMK::Playtone& settings() { return *settings_; }
    std::wstring file(const wchar_t* name) { return presetFile(name); }

private:
    VMK::Playtone* settings_ = nullptr;
};

TEST_F(PlaytoneTest, AnExportedFileWritesTheFifteenValuesBackColourModeFirst)
{
    int value = 1;
    for (int code : kTableCodes)
        ddc().setValue(0, code, value++);
    ASSERT_TRUE(settings().exportTo(file(L"saved")));
    drainJobs();
    EXPECT_EQ(fileText(file(L"saved")),
              "<?xml version=\"1.0\"?><Playtone><PlaytoneMode key=\"220\" value=\"1\"/>"
              "<Brightness key=\"16\" value=\"2\"/><Contrast key=\"18\" value=\"3\"/>"
              "<Sharpness key=\"135\" value=\"4\"/><Saturation key=\"138\" value=\"5\"/><Red key=\"22\" value=\"6\"/>"
              "<Green key=\"24\" value=\"7\"/><Blue key=\"26\" value=\"8\"/><ColorTemp key=\"20\" value=\"9\"/>"
              "<SkinTone key=\"224\" value=\"10\"/><Anglora key=\"225\" value=\"11\"/>"
              "<Glidane key=\"226\" value=\"12\"/><Crispel key=\"227\" value=\"13\"/><KOVL key=\"228\" value=\"14\"/>"
              "<Eco key=\"231\" value=\"15\"/></Playtone>");

    ASSERT_TRUE(settings().importFrom(file(L"saved")));
    drainJobs();
    std::vector<Write> expected;
    value = 1;
    for (int code : kTableCodes)
        expected.emplace_back(0, code, value++);
    EXPECT_EQ(ddc().writes(), expected);
}

TEST_F(PlaytoneTest, AControlThatDoesNotAnswerIsLeftOutAndNotWrittenBack)
{
    for (int code : kTableCodes) {
        if (code != 0x87)
            ddc().setValue(0, code, 40);
    }
    settings().exportTo(file(L"partial"));
    drainJobs();
    EXPECT_EQ(fileText(file(L"partial")).find("Sharpness"), std::string::npos);
    settings().importFrom(file(L"partial"));
    drainJobs();
    ASSERT_EQ(ddc().writes().size(), 14u);
    for (const Write& write : ddc().writes())
        EXPECT_NE(std::get<1>(write), 0x87);
}

struct ImportCase {
    const char* name;
    const char* file;
    bool accepted;
    std::vector<Write> writes;
};

class PlaytoneImportTest : public PlaytoneTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(PlaytoneImportTest, WritesTheTablesControlsTheFileNamesByKey)
{
    ASSERT_TRUE(writeFileText(file(L"import"), GetParam().file));
    EXPECT_EQ(settings().importFrom(file(L"import")), GetParam().accepted);
    drainJobs();
    EXPECT_EQ(ddc().writes(), GetParam().writes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlaytoneImportTest,
    ::testing::Values(
        ImportCase{"OtherNamesSameKeys",
                   "<Playtone><A key=\"16\" value=\"70\"/><B key=\"220\" value=\"11\"/></Playtone>", true,
                   {{0, 0xDC, 11}, {0, 0x10, 70}}},
        ImportCase{"KeyOutsideTheTable", "<Playtone><X key=\"96\" value=\"3\"/><Y key=\"18\" value=\"4\"/></Playtone>",
                   true, {{0, 0x12, 4}}},
        ImportCase{"RepeatedKeyTakesTheLater",
                   "<Playtone><A key=\"16\" value=\"1\"/><A key=\"16\" value=\"2\"/></Playtone>", true, {{0, 0x10, 2}}},
        ImportCase{"ValueBeyond16Bits", "<Playtone><A key=\"16\" value=\"70000\"/></Playtone>", true,
                   {{0, 0x10, 4464}}},
        ImportCase{"IncompleteOrNotDecimal",
                   "<Playtone><A key=\"16\"/><B value=\"3\"/><C key=\"0x12\" value=\"3\"/><D key=\"18\" value=\"3x\"/>"
                   "<E key=\"26\" value=\"\"/></Playtone>",
                   true, {{0, 0x1A, 0}}},
        ImportCase{"OtherRoot", "<Presets><A key=\"16\" value=\"70\"/></Presets>", false, {}},
        ImportCase{"NotXml", "<Playtone><A key=", false, {}}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST_F(PlaytoneTest, AResetWritesTheResetFormOfTheModeOrOfTheCurrentOne)
{
    ddc().setValue(0, 0xDC, 11);
    EXPECT_TRUE(settings().reset(-1));
    EXPECT_TRUE(settings().reset(1));
    EXPECT_TRUE(settings().reset(7)); // not listed: the current mode
    EXPECT_EQ(ddc().asyncWrites(), (std::vector<Write>{{0, 0xDC, 0x10B}, {0, 0xDC, 0x101}, {0, 0xDC, 0x10B}}));
}

TEST_F(PlaytoneTest, AMonitorWithoutColourModesRefusesUpdateResetAndExport)
{
    ddc().list(0xDC, {}, false);
    EXPECT_FALSE(settings().update());
    EXPECT_FALSE(settings().reset(-1));
    EXPECT_FALSE(settings().exportTo(file(L"none")));
    drainJobs();
    EXPECT_TRUE(ddc().asyncWrites().empty());
    EXPECT_TRUE(ddc().reads().empty());
    EXPECT_FALSE(test::fileExists(file(L"none")));
}

TEST_F(PlaytoneTest, AnUpdateWhileTheDdcPluginPostsNoReadStillEnds)
{
    // The stand-in posts no read, as the DDC/CI plug-in does while it enumerates again.
    VMK::IPlaytoneJob& job = settings();
    EXPECT_TRUE(job.updateValues(0, {0x10, 0x12}, nullptr));
    EXPECT_EQ(events.keys(), std::vector<std::wstring>{L"evt.playtone.update"});
}

} // namespace
