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
// Table order is the order of the export and of the writes back, with colour mode 0xDC first.
const int kTableCodes[] = {0xDC, 0x10, 0x12, 0x87, 0x8A, 0x16, 0x18, 0x1A, 0x14, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE7};

class PlaytoneTest : public test::PresetPluginTest {
protected:
    void SetUp() override
    {
        // One display record, opened as the brand kind so that the plug-in also offers the
        // colour-mode interface.
        start({DisplaysStandIn::record(kDell, L"DEL40EE", L"J42MC774133I")}, test::PresetKind::Brand);
        settings_ = dynamic_cast<VMK::Playtone*>(&presets());
        ASSERT_NE(settings_, nullptr);
        // The colour mode lists the values 0x00, 0x01 and 0x0B, which are the only modes an import
        // or reset may use.
        ddc().list(0xDC, {0x00, 0x01, 0x0B});
        // The application key that opens the monitor's colour modes to the program.
        ddc().setValue(0, 0xC6, 0x83);
        // Every other code is listed with no values.
        for (int code : kTableCodes) {
            if (code != 0xDC)
                ddc().list(code, {});
        }
    }

    VMK::Playtone& settings() { return *settings_; }
    std::wstring file(const wchar_t* name) { return presetFile(name); }
    // The file read and, when it is a settings file, its values written, as the page imports it.
    VMK::PlaytoneImport importFile(const std::wstring& path)
    {
        // Values are written only for a readable file; an unreadable one is returned without any
        // write.
        const VMK::PlaytoneImport read = settings().readImport(path);
        if (read.readable)
            EXPECT_TRUE(settings().writeImport(read));
        return read;
    }

private:
    VMK::Playtone* settings_ = nullptr;
};

TEST_F(PlaytoneTest, AnExportedFileWritesTheFifteenValuesBackColourModeFirst)
{
    // Values 1 to 15 follow table order, so 0xDC gets 1, 0x10 gets 2 and 0x87 (key 135) gets 4.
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

    ASSERT_TRUE(importFile(file(L"saved")).readable);
    drainJobs();
    std::vector<Write> expected;
    value = 1;
    for (int code : kTableCodes)
        expected.emplace_back(0, code, value++);
    // The import writes the same fifteen codes and values, in table order.
    EXPECT_EQ(ddc().writes(), expected);
    // One event for the export and one for the import, which reports 15 written and none refused.
    EXPECT_EQ(events.fileOutcomes(), (std::vector<std::wstring>{L"export done", L"import written 15 refused 0"}));
}

TEST_F(PlaytoneTest, AnExportThatCannotBeWrittenSaysWhy)
{
    ddc().setValue(0, 0x10, 50);
    // `exportTo` succeeds because it only queues the work; the failure is reported afterwards by
    // an event.
    ASSERT_TRUE(settings().exportTo(L"C:\\no such folder\\saved.txml"));
    drainJobs();
    EXPECT_EQ(events.fileOutcomes(), std::vector<std::wstring>{L"export failed: C:\\no such folder\\saved.txml "
                                                               L"could not be written: the folder does not exist."});
}

TEST_F(PlaytoneTest, AControlThatDoesNotAnswerIsLeftOutAndNotWrittenBack)
{
    // 0x87 is never given a value, so it does not answer; the mode is 1 and every other control is
    // 40.
    for (int code : kTableCodes) {
        if (code != 0x87)
            ddc().setValue(0, code, code == 0xDC ? 1 : 40);
    }
    ASSERT_TRUE(settings().exportTo(file(L"partial")));
    drainJobs();
    EXPECT_EQ(fileText(file(L"partial")).find("Sharpness"), std::string::npos);
    importFile(file(L"partial"));
    drainJobs();
    // The fourteen writes are the fifteen table codes minus sharpness.
    ASSERT_EQ(ddc().writes().size(), 14u);
    for (const Write& write : ddc().writes())
        EXPECT_NE(std::get<1>(write), 0x87);
}

struct ImportCase {
    const char* name;
    const char* file;
    std::vector<Write> writes;
    std::vector<std::wstring> skipped;
    const wchar_t* problem = nullptr; // what follows the file's path; nullptr: the import starts
};

class PlaytoneImportTest : public PlaytoneTest, public ::testing::WithParamInterface<ImportCase> {};

// Only values the monitor takes are written; everything left out is named with the reason.
TEST_P(PlaytoneImportTest, WritesTheValuesTheMonitorTakesAndSaysWhatItLeftOut)
{
    // Because brightness is read, its maximum of 100 applies; an import value of -5 for it is
    // refused.
    ddc().setValue(0, 0x10, 40); // brightness read: its maximum is 100
    // The false argument makes the monitor not offer 0x87, so an import value for it is skipped
    // with that reason.
    ddc().list(0x87, {}, false); // no sharpness on this monitor
    const std::wstring path = file(L"import");
    ASSERT_TRUE(writeFileText(path, GetParam().file));
    const VMK::PlaytoneImport import = importFile(path);
    drainJobs();
    EXPECT_EQ(ddc().writes(), GetParam().writes);
    EXPECT_EQ(import.skipped, GetParam().skipped);
    if (GetParam().problem) {
        EXPECT_FALSE(import.readable);
        EXPECT_EQ(import.problem, path + GetParam().problem);
        // An unreadable file publishes no outcome at all.
        EXPECT_TRUE(events.fileOutcomes().empty());
    } else {
        EXPECT_TRUE(import.readable);
        EXPECT_EQ(import.problem, L"");
        // The count written is the number of expected writes, with nothing refused.
        EXPECT_EQ(events.fileOutcomes(), std::vector<std::wstring>{L"import written " +
                                                                   std::to_wstring(GetParam().writes.size()) +
                                                                   L" refused 0"});
    }
}

// In these cases, Red 65535 is accepted within 0 to 65535 while Contrast 70000 is not. " 7 " with
// spaces is taken as 7 for key 24 (0x18). "0x12" and "3x" are not decimal. The last lambda names
// each case by its name field.
INSTANTIATE_TEST_SUITE_P(
    Files, PlaytoneImportTest,
    ::testing::Values(
        ImportCase{"OtherNamesSameKeys",
                   "<Playtone><A key=\"16\" value=\"70\"/><B key=\"220\" value=\"11\"/></Playtone>",
                   {{0, 0xDC, 11}, {0, 0x10, 70}},
                   {}},
        ImportCase{"KeyOutsideTheTable", "<Playtone><X key=\"96\" value=\"3\"/><Y key=\"18\" value=\"4\"/></Playtone>",
                   {{0, 0x12, 4}},
                   {L"<X>: 96 is not a colour-mode setting."}},
        ImportCase{"RepeatedKeyTakesTheLater",
                   "<Playtone><A key=\"16\" value=\"1\"/><A key=\"16\" value=\"2\"/></Playtone>", {{0, 0x10, 2}}, {}},
        ImportCase{"OutsideTheMonitorsRangeOrModes",
                   "<Playtone><PlaytoneMode key=\"220\" value=\"99999\"/><Brightness key=\"16\" value=\"-5\"/>"
                   "<Contrast key=\"18\" value=\"70000\"/><Sharpness key=\"135\" value=\"5\"/>"
                   "<Red key=\"22\" value=\"65535\"/></Playtone>",
                   {{0, 0x16, 65535}},
                   {L"PlaytoneMode: 99999 is not one of the values 0, 1, 11.",
                    L"Brightness: -5 is outside the range 0 to 100.",
                    L"Contrast: 70000 is outside the range 0 to 65535.",
                    L"Sharpness: This monitor does not offer VCP 87."}},
        ImportCase{"IncompleteOrNotDecimal",
                   "<Playtone><A key=\"16\"/><B value=\"3\"/><C key=\"0x12\" value=\"3\"/><D key=\"18\" value=\"3x\"/>"
                   "<E key=\"26\" value=\"\"/><F key=\"24\" value=\" 7 \"/></Playtone>",
                   {{0, 0x18, 7}},
                   {L"<A> has no value.", L"<B> has no key.", L"<C>: the key \u201C0x12\u201D is not a whole number.",
                    L"<D>: \u201C3x\u201D is not a whole number.", L"<E>: \u201C\u201D is not a whole number."}},
        ImportCase{"NothingTheMonitorTakes", "<Playtone><Brightness key=\"16\" value=\"-5\"/></Playtone>", {},
                   {L"Brightness: -5 is outside the range 0 to 100."}, L" holds no value this monitor takes."},
        ImportCase{"OtherRoot", "<Presets><A key=\"16\" value=\"70\"/></Presets>", {}, {},
                   L" is not a colour-mode settings file."},
        ImportCase{"Truncated", "<Playtone><A key=", {}, {},
                   L" is not a readable XML file: it is damaged, cut short or in another encoding."},
        ImportCase{"Garbage", "\x89PNG\r\n\x1a\n\x01\x02", {}, {},
                   L" is not a readable XML file: it is damaged, cut short or in another encoding."},
        ImportCase{"Utf16", "\xff\xfe<\0P\0l\0a\0y\0t\0o\0n\0e\0/\0>\0", {}, {},
                   L" is not a readable XML file: it is damaged, cut short or in another encoding."},
        ImportCase{"Empty", "", {}, {}, L" is empty."},
        ImportCase{"OnlyADeclaration", "<?xml version=\"1.0\"?>", {}, {}, L" is not a colour-mode settings file."}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST_F(PlaytoneTest, AnImportOfAMissingFileSaysSoAndWritesNothing)
{
    const VMK::PlaytoneImport import = importFile(file(L"never written"));
    drainJobs();
    EXPECT_FALSE(import.readable);
    // The problem is the file's path followed by the reason.
    EXPECT_EQ(import.problem, file(L"never written") + L" does not exist.");
    EXPECT_TRUE(ddc().writes().empty());
}

TEST_F(PlaytoneTest, AValueTheMonitorRefusesIsCountedAtTheEnd)
{
    // Brightness 5 is written and contrast is refused, so the outcome reports 1 written and 1
    // refused.
    ddc().refuseWrites(0x12);
    ASSERT_TRUE(writeFileText(file(L"refused"), "<Playtone><A key=\"16\" value=\"5\"/><B key=\"18\" value=\"6\"/></Playtone>"));
    ASSERT_TRUE(importFile(file(L"refused")).readable);
    drainJobs();
    EXPECT_EQ(events.fileOutcomes(), std::vector<std::wstring>{L"import written 1 refused 1"});
}

TEST_F(PlaytoneTest, AResetWritesTheResetFormOfTheModeOrOfTheCurrentOne)
{
    // With the current mode 11, reset(-1) writes 0x100 | 0x0B = 0x10B. reset(1) writes 0x101. 7 is
    // not among 00, 01 and 0B, so it falls back to the current mode, 0x10B.
    ddc().setValue(0, 0xDC, 11);
    EXPECT_TRUE(settings().reset(-1));
    EXPECT_TRUE(settings().reset(1));
    EXPECT_TRUE(settings().reset(7)); // not listed: the current mode
    EXPECT_EQ(ddc().asyncWrites(), (std::vector<Write>{{0, 0xDC, 0x10B}, {0, 0xDC, 0x101}, {0, 0xDC, 0x10B}}));
}

TEST_F(PlaytoneTest, AMonitorWithoutColourModesRefusesUpdateResetAndExport)
{
    // With the colour mode no longer offered, all three calls fail before any read, write or file.
    ddc().list(0xDC, {}, false);
    EXPECT_FALSE(settings().update());
    EXPECT_FALSE(settings().reset(-1));
    EXPECT_FALSE(settings().exportTo(file(L"none")));
    drainJobs();
    EXPECT_TRUE(ddc().asyncWrites().empty());
    EXPECT_TRUE(ddc().reads().empty());
    EXPECT_FALSE(test::fileExists(file(L"none")));
}

// Another maker's monitor lists colour modes but keeps them closed (its application key is not
// the brand's): nothing is offered, reset, exported or imported there, and an import read while
// the modes were open writes no colour mode once the current monitor keeps them closed.
TEST_F(PlaytoneTest, AMonitorThatKeepsItsColourModesClosedIsOfferedNothing)
{
    ASSERT_TRUE(writeFileText(file(L"modes"), "<Playtone><A key=\"220\" value=\"1\"/><B key=\"16\" value=\"5\"/></Playtone>"));
    // The file is read while the application key 0x83 keeps the modes open, so it is readable.
    const VMK::PlaytoneImport open = settings().readImport(file(L"modes"));
    ASSERT_TRUE(open.readable);
    EXPECT_EQ(settings().refusal(), L"");
    // Each of these application-key values closes the modes; each call is refused with the same
    // words.
    for (int key : {0x45CC, 0x00, 0x82, 0x85}) {
        SCOPED_TRACE(key);
        ddc().setValue(0, 0xC6, key);
        EXPECT_EQ(settings().refusal(), L"This monitor does not take colour modes from Monovue.");
        EXPECT_FALSE(settings().update());
        EXPECT_FALSE(settings().reset(-1));
        EXPECT_FALSE(settings().reset(1));
        EXPECT_FALSE(settings().exportTo(file(L"none")));
        const VMK::PlaytoneImport closed = settings().readImport(file(L"modes"));
        EXPECT_FALSE(closed.readable);
        EXPECT_EQ(closed.problem, L"This monitor does not take colour modes from Monovue.");
    }
    // The import read while the modes were open is written now. The brightness goes out and the
    // colour mode is counted as refused.
    ASSERT_TRUE(settings().writeImport(open));
    drainJobs();
    EXPECT_EQ(ddc().writes(), (std::vector<Write>{{0, 0x10, 5}}));
    EXPECT_TRUE(ddc().asyncWrites().empty());
    EXPECT_TRUE(ddc().reads().empty());
    EXPECT_FALSE(test::fileExists(file(L"none")));
    EXPECT_EQ(events.fileOutcomes(), std::vector<std::wstring>{L"import written 1 refused 1"});

    // 0x84 opens the modes again, like 0x83.
    ddc().setValue(0, 0xC6, 0x84);
    EXPECT_EQ(settings().refusal(), L"");
    // A monitor that lists no colour modes is refused a colour mode with the same words.
    ddc().list(0xDC, {}, false);
    EXPECT_EQ(settings().refusal(), L"This monitor does not take colour modes from Monovue.");
}

TEST_F(PlaytoneTest, AnUpdateWhileTheDdcPluginPostsNoReadStillEnds)
{
    // The stand-in posts no read, as the DDC/CI plug-in does while it enumerates again.
    VMK::IPlaytoneJob& job = settings();
    // The update reports success even though no read is posted, and only the update event is
    // published.
    EXPECT_TRUE(job.updateValues(0, {0x10, 0x12}, nullptr));
    EXPECT_EQ(events.keys(), std::vector<std::wstring>{L"evt.playtone.update"});
}

} // namespace
