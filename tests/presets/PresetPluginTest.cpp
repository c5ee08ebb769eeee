// The presets plug-in's jobs over stand-ins for the DDC/CI and displays plug-ins: what reaches
// the monitor, the progress reported, the files on the machine's disk, and the shut-down.
#include "PresetPluginFixture.h"

#include <EmptyJob.h>
#include <IWorkToken.h>
#include <MemberFuncJob_T3.h>

#include <gtest/gtest.h>

#include "support/WaitUntil.h"
#include "support/XmlParserMemory.h"

#include <sim/DebugOutput.h>
#include <sim/Disk.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using test::DisplaysStandIn;
using test::fileExists;
using test::fileText;
using test::PresetKind;
using test::writeFileText;
using Write = test::DdcStandIn::Write;

constexpr int kDell = 0x10001;
constexpr int kAoc = 0x20001;
const std::wstring kDellFile = L"DEL40EEJ42MC774133I";
const std::wstring kAocFile = L"AOC2270AHVAB12345";
constexpr const char* kEmptyFile = "<?xml version=\"1.0\"?>";

std::list<VMK::DisplayInfo> twoDisplays()
{
    return {DisplaysStandIn::record(kDell, L"DEL40EE", L"J42MC774133I"),
            DisplaysStandIn::record(kAoc, L"AOC2270", L"AHVAB12345")};
}

class PresetPluginJobsTest : public test::PresetPluginTest {};

TEST_F(PresetPluginJobsTest, AMissingFileGivesEachDisplayANewSetAndAnEmptyFile)
{
    start(twoDisplays());
    EXPECT_EQ(fileText(presetFile(kDellFile)), kEmptyFile);
    EXPECT_EQ(fileText(presetFile(kAocFile)), kEmptyFile);
    EXPECT_FALSE(presets().isLoaded(kDell));
    std::list<std::wstring> names;
    EXPECT_TRUE(presets().getPresetNames(kDell, names));
    EXPECT_EQ(names, std::list<std::wstring>{L"Factory Default"});

    // The empty file is a valid file: the next load reads it instead of writing it again.
    reloadAll();
    EXPECT_TRUE(presets().isLoaded(kDell));
}

TEST_F(PresetPluginJobsTest, LoadingTheFactoryDefaultOnTheCurrentDisplayRestoresIt)
{
    start(twoDisplays());
    std::vector<int> progress;
    ddc().onWrite = [&] { progress.push_back(presets().getProgress()); };
    events.onEvent = [&](const std::wstring& key) {
        if (key == L"load_job_completed")
            progress.push_back(presets().getProgress());
    };
    EXPECT_EQ(presets().getProgress(), -1);
    std::wstring current;
    presets().getCurrentPreset(0, current);
    EXPECT_EQ(current, L"Factory Default");

    ASSERT_TRUE(presets().load(0, L"Factory Default"));
    ASSERT_TRUE(events.waitFor(L"load_job_completed"));
    drainJobs();
    EXPECT_EQ(ddc().writes(), (std::vector<Write>{{kDell, 0x04, 1}}));
    EXPECT_EQ(progress, (std::vector<int>{1, 100}));
    EXPECT_EQ(presets().getProgress(), -1);
}

TEST_F(PresetPluginJobsTest, APresetOfFourPairsReportsQuartersThenTheEnd)
{
    start(twoDisplays());
    presets().setPairs(kAoc, L"Four", {{0x10, 1}, {0x12, 2}, {0x16, 3}, {0x18, 4}});
    std::vector<int> progress;
    ddc().onWrite = [&] { progress.push_back(presets().getProgress()); };
    events.onEvent = [&](const std::wstring& key) {
        if (key == L"load_job_completed")
            progress.push_back(presets().getProgress());
    };
    presets().load(kAoc, L"Four");
    ASSERT_TRUE(events.waitFor(L"load_job_completed"));
    drainJobs();
    EXPECT_EQ(progress, (std::vector<int>{1, 25, 50, 75, 100}));
    EXPECT_EQ(ddc().writes(),
              (std::vector<Write>{{kAoc, 0x10, 1}, {kAoc, 0x12, 2}, {kAoc, 0x16, 3}, {kAoc, 0x18, 4}}));
    std::wstring current;
    presets().getCurrentPreset(kAoc, current);
    EXPECT_EQ(current, L"Four");
}

TEST_F(PresetPluginJobsTest, TheDefaultPresetIsAppliedAfterEveryLoadOfTheFiles)
{
    start(twoDisplays());
    presets().setPairs(kDell, L"Movie", {{0x10, 30}, {0x12, 40}});
    ASSERT_TRUE(presets().setDefaultPreset(kDell, L"Movie"));
    drainJobs();
    EXPECT_EQ(fileText(presetFile(kDellFile)),
              "<?xml version=\"1.0\"?><preset name=\"Movie\"><pair><vcp value=\"16\"/><value value=\"30\"/></pair>"
              "<pair><vcp value=\"18\"/><value value=\"40\"/></pair></preset><default_preset value=\"Movie\"/>");

    std::vector<std::wstring> order;
    events.onEvent = [&](const std::wstring& key) { order.push_back(key); };
    ddc().onWrite = [&] { order.push_back(L"write"); };
    reloadAll();
    EXPECT_EQ(order, (std::vector<std::wstring>{L"PresetChanged", L"write", L"write", L"load_job_completed"}));
    EXPECT_EQ(ddc().writes(), (std::vector<Write>{{kDell, 0x10, 30}, {kDell, 0x12, 40}}));
}

TEST_F(PresetPluginJobsTest, DefaultsSetOnTwoDisplaysInARowAreBothWritten)
{
    start(twoDisplays());
    ddc().closeGate(); // nothing else runs in between: the two writes queue one behind the other
    presets().setPairs(kDell, L"A", {{0x10, 1}});
    presets().setPairs(kAoc, L"B", {{0x10, 2}});
    presets().load(kDell, L"A");
    ASSERT_TRUE(ddc().waitForWriteAtGate());
    presets().setDefaultPreset(kDell, L"A");
    presets().setDefaultPreset(kAoc, L"B");
    ddc().openGate();
    drainJobs();
    EXPECT_NE(fileText(presetFile(kDellFile)).find("<default_preset value=\"A\"/>"), std::string::npos);
    EXPECT_NE(fileText(presetFile(kAocFile)).find("<default_preset value=\"B\"/>"), std::string::npos);
}

TEST_F(PresetPluginJobsTest, AFileThatDoesNotParseIsKeptAsideAndReplaced)
{
    start(twoDisplays());
    const std::string damaged = "<?xml version=\"1.0\"?><preset name=\"Game\"><pair>\x01";
    ASSERT_TRUE(writeFileText(presetFile(kDellFile), damaged));
    ASSERT_TRUE(writeFileText(presetFile(kDellFile) + L".bad", "older"));
    reloadAll();
    EXPECT_EQ(fileText(presetFile(kDellFile) + L".bad"), damaged);
    EXPECT_EQ(fileText(presetFile(kDellFile)), kEmptyFile);
}

TEST_F(PresetPluginJobsTest, EveryKindOfDamagedFileIsKeptAsideWhileAWideOneIsRead)
{
    start(twoDisplays());
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"text that is no XML", "Game=16:5\n"},
        {"bytes that are not UTF-8", "<?xml version=\"1.0\"?><preset name=\"G\xe9me\"/>"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileText(presetFile(kDellFile), c.bytes));
        reloadAll();
        EXPECT_EQ(fileText(presetFile(kDellFile) + L".bad"), c.bytes);
        EXPECT_EQ(fileText(presetFile(kDellFile)), kEmptyFile);
    }

    // UTF-16 with its byte-order mark is XML like any other.
    DeleteFileW((presetFile(kDellFile) + L".bad").c_str());
    std::string wide = "\xff\xfe";
    for (char c : std::string("<preset name=\"Game\"><pair><vcp value=\"16\"/><value value=\"5\"/></pair></preset>")) {
        wide += c;
        wide += '\0';
    }
    ASSERT_TRUE(writeFileText(presetFile(kDellFile), wide));
    reloadAll();
    EXPECT_TRUE(presets().hasPreset(kDell, L"Game"));
    EXPECT_FALSE(fileExists(presetFile(kDellFile) + L".bad"));
}

// Sixteen megabytes of empty elements took 270 MB to parse.
TEST_F(PresetPluginJobsTest, AWideFileOfSixteenMegabytesCostsAFewTimesItsSizeAndIsKeptAside)
{
    start(twoDisplays());
    const std::string wide =
        test::wideXml("<preset name=\"Game\"><pair><vcp value=\"16\"/><value value=\"5\"/></pair>", "</preset>",
                      test::kLargestSettingsFile);
    ASSERT_TRUE(writeFileText(presetFile(kDellFile), wide));
    {
        test::XmlParserMemory memory;
        reloadAll();
        // With the reader's own copy of the bytes, three times the file at most.
        EXPECT_LE(memory.peak(), 2 * wide.size());
    }
    EXPECT_FALSE(presets().hasPreset(kDell, L"Game"));
    EXPECT_EQ(test::fileSize(presetFile(kDellFile) + L".bad"), wide.size());
    EXPECT_EQ(test::fileSize(presetFile(kDellFile)), std::string(kEmptyFile).size()) << "a new set's file";
}

TEST_F(PresetPluginJobsTest, AFileHeldOpenWithoutSharingIsLeftAsItWas)
{
    start(twoDisplays());
    const std::string kept = "<?xml version=\"1.0\"?><preset name=\"Game\"><pair><vcp value=\"16\"/>"
                             "<value value=\"5\"/></pair></preset>";
    ASSERT_TRUE(writeFileText(presetFile(kDellFile), kept));
    const HANDLE held = CreateFileW(presetFile(kDellFile).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    reloadAll();
    EXPECT_FALSE(presets().isLoaded(kDell));
    EXPECT_FALSE(presets().hasPreset(kDell, L"Game"));
    CloseHandle(held);
    EXPECT_EQ(fileText(presetFile(kDellFile)), kept);
    EXPECT_FALSE(fileExists(presetFile(kDellFile) + L".bad"));
}

// Held at the start, the file is not saved over by the changes that follow; a load of every file
// while it is still held keeps them. Once it can be read, the next save puts them on what it holds.
TEST_F(PresetPluginJobsTest, AFileHeldAtTheStartKeepsThePersonsPresetsAndTakesTheChangesMadeMeanwhile)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    start(twoDisplays());
    const std::wstring file = presetFile(kDellFile);
    const std::string persons = "<?xml version=\"1.0\"?><preset name=\"Game\"><pair><vcp value=\"16\"/>"
                                "<value value=\"5\"/></pair></preset><preset name=\"Night\"><pair><vcp value=\"18\"/>"
                                "<value value=\"20\"/></pair></preset><default_preset value=\"Night\"/>";
    ASSERT_TRUE(writeFileText(file, persons));
    const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    reloadAll();
    presets().setPairs(kDell, L"Movie", {{0x10, 40}});
    presets().saveFile(kDell);
    drainJobs();
    reloadAll();
    EXPECT_TRUE(presets().hasPreset(kDell, L"Movie")) << "a load of the files while it is held keeps the change";
    presets().saveFile(kDell);
    drainJobs();
    const auto onDisk = machine().component<sim::Disk>().readFile(file); // past the holder's lock
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(std::string(onDisk->begin(), onDisk->end()), persons);
    const auto lines = machine().debugOutput().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::wstring& line) {
                                return line.find(file + L" still cannot be read") != std::wstring::npos;
                            }),
              2);

    CloseHandle(held);
    ASSERT_TRUE(presets().setDefaultPreset(kDell, L"Movie"));
    drainJobs();
    EXPECT_EQ(fileText(file),
              "<?xml version=\"1.0\"?><preset name=\"Game\"><pair><vcp value=\"16\"/><value value=\"5\"/></pair>"
              "</preset><preset name=\"Movie\"><pair><vcp value=\"16\"/><value value=\"40\"/></pair></preset>"
              "<preset name=\"Night\"><pair><vcp value=\"18\"/><value value=\"20\"/></pair></preset>"
              "<default_preset value=\"Movie\"/>");
    EXPECT_TRUE(presets().hasPreset(kDell, L"Game"));
    EXPECT_TRUE(presets().isLoaded(kDell));
    EXPECT_FALSE(fileExists(file + L".bad"));
}

TEST_F(PresetPluginJobsTest, TheFileNameStaysInTheFolderWhateverTheMonitorCallsItself)
{
    start({DisplaysStandIn::record(kDell, L"..\\..", L"C:evil")});
    EXPECT_EQ(fileText(presetFile(L".._..C_evil")), kEmptyFile);
}

TEST_F(PresetPluginJobsTest, ASecondLoadCancelsTheFirstBeforeItsNextWrite)
{
    start(twoDisplays());
    presets().setPairs(kDell, L"First", {{0x10, 1}, {0x10, 2}, {0x10, 3}});
    presets().setPairs(kDell, L"Second", {{0x12, 7}});
    ddc().closeGate();
    presets().load(kDell, L"First");
    ASSERT_TRUE(ddc().waitForWriteAtGate());
    presets().load(kDell, L"Second");
    ddc().openGate();
    ASSERT_TRUE(events.waitFor(L"load_job_completed", 2));
    drainJobs();
    EXPECT_EQ(ddc().writes(), (std::vector<Write>{{kDell, 0x10, 1}, {kDell, 0x12, 7}}));
}

TEST_F(PresetPluginJobsTest, SavingReadsThePresetCodesAndAUserColourPresetsGains)
{
    start(twoDisplays());
    ddc().setValue(kDell, 0x10, 60);
    ddc().setValue(kDell, 0x14, 12);
    ddc().setValue(kDell, 0x16, 90);
    ddc().setValue(kDell, 0x1A, 70); // green gain does not answer
    presets().save(kDell, L"Mine");
    ASSERT_TRUE(events.waitFor(L"save_job_completed"));
    drainJobs();
    std::vector<std::pair<int, int>> expectedReads;
    for (int code : {0x0E, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x3E, 0x87, 0xF2, 0xF3, 0x20, 0x30, 0x3E, 0x10, 0x75})
        expectedReads.emplace_back(kDell, code);
    EXPECT_EQ(ddc().reads(), expectedReads);
    VMK::VcpPairs pairs;
    VMK::DisplayPresets stored;
    std::list<std::wstring> names;
    presets().getUserPresetNames(kDell, names);
    EXPECT_EQ(names, std::list<std::wstring>{L"Mine"});
    EXPECT_NE(fileText(presetFile(kDellFile)).find("<preset name=\"Mine\"><pair><vcp value=\"20\"/><value value=\"12\"/>"
                                                   "</pair><pair><vcp value=\"22\"/><value value=\"90\"/></pair>"
                                                   "<pair><vcp value=\"26\"/><value value=\"70\"/></pair>"
                                                   "<pair><vcp value=\"16\"/><value value=\"60\"/></pair></preset>"),
              std::string::npos);
}

// A preset saved from a page holds the monitor's values: the brand reads the codes its
// monitor lists, and the preset is still there after the next load.
TEST_F(PresetPluginJobsTest, TheBrandSavesTheListedCodesAndTheNextLoadKeepsThem)
{
    start(twoDisplays(), PresetKind::Brand);
    ddc().list(0x10, {});
    ddc().list(0x14, {5, 8, 11});
    ddc().setValue(kDell, 0x10, 60);
    ddc().setValue(kDell, 0x14, 8);
    ddc().setValue(kDell, 0x12, 40); // answers, but is not listed
    presets().save(kDell, L"Named");
    ASSERT_TRUE(events.waitFor(L"save_job_completed"));
    drainJobs();
    EXPECT_EQ(ddc().reads(), (std::vector<std::pair<int, int>>{{kDell, 0x14}, {kDell, 0x10}}));
    reloadAll();
    std::list<std::wstring> names;
    presets().getUserPresetNames(kDell, names);
    EXPECT_EQ(names, std::list<std::wstring>{L"Named"});
    EXPECT_EQ(fileText(presetFile(kDellFile)), "<?xml version=\"1.0\"?><preset name=\"Named\"><pair><vcp value=\"20\"/>"
                                               "<value value=\"8\"/></pair><pair><vcp value=\"16\"/>"
                                               "<value value=\"60\"/></pair></preset>");
}

TEST_F(PresetPluginJobsTest, AMultiDisplayLoadHandlesTheFirstEightDisplays)
{
    std::list<VMK::DisplayInfo> nine;
    for (int i = 1; i <= 9; ++i)
        nine.push_back(DisplaysStandIn::record((i << 16) | 1, L"DEL40EE", L"S" + std::to_wstring(i)));
    start(nine);
    std::list<int> ids;
    for (const VMK::DisplayInfo& record : nine) {
        presets().setPairs(record.displayId, L"Same", {{0x10, 5}, {0x12, 6}});
        ids.push_back(record.displayId);
    }
    ids.push_front(ids.back()); // the ninth named first: the first eight of the list are taken
    ids.pop_back();
    std::shared_ptr<VMK::WorkOperation> token;
    presets().post(std::make_shared<VMK::MemberFuncJob_T3<VMK::IPresetJob, const std::list<int>&,
                                                          const std::wstring&, VMK::IWorkToken*>>(
                       0, &VMK::IPresetJob::loadPresetForDisplays, static_cast<VMK::IPresetJob*>(&presets()), ids,
                       std::wstring(L"Same"), nullptr),
                   &token);
    token->wait(-1);
    const std::vector<Write> writes = ddc().writes();
    ASSERT_EQ(writes.size(), 16u);
    EXPECT_EQ(writes[0], (Write{(9 << 16) | 1, 0x10, 5}));
    EXPECT_EQ(writes[8], (Write{(9 << 16) | 1, 0x12, 6}));
    for (const Write& write : writes)
        EXPECT_NE(std::get<0>(write), (8 << 16) | 1);
}

// A preset may carry a colour mode (an imported one, from any monitor): it reaches only a monitor
// whose application key opens colour modes to the program; the preset's other values reach both.
TEST_F(PresetPluginJobsTest, APresetsColourModeReachesOnlyAMonitorThatTakesColourModes)
{
    start(twoDisplays());
    ddc().list(0xDC, {3, 11});
    ddc().setValue(kDell, 0xC6, 0x83);
    ddc().setValue(kAoc, 0xC6, 0);
    for (int display : {kDell, kAoc})
        presets().setPairs(display, L"Modes", {{0xDC, 11}, {0x10, 40}, {0x83DC, 0xFF03}});
    presets().load(kAoc, L"Modes");
    ASSERT_TRUE(events.waitFor(L"load_job_completed"));
    drainJobs();
    EXPECT_EQ(ddc().writes(), (std::vector<Write>{{kAoc, 0x10, 40}}));

    std::shared_ptr<VMK::WorkOperation> token;
    presets().post(std::make_shared<VMK::MemberFuncJob_T3<VMK::IPresetJob, const std::list<int>&,
                                                          const std::wstring&, VMK::IWorkToken*>>(
                       0, &VMK::IPresetJob::loadPresetForDisplays, static_cast<VMK::IPresetJob*>(&presets()),
                       std::list<int>{kDell, kAoc}, std::wstring(L"Modes"), nullptr),
                   &token);
    token->wait(-1);
    EXPECT_EQ(ddc().writes(), (std::vector<Write>{{kAoc, 0x10, 40},
                                                  {kDell, 0xDC, 11},
                                                  {kDell, 0x10, 40},
                                                  {kAoc, 0x10, 40},
                                                  {kDell, 0x83DC, 0xFF03}}));
}

TEST_F(PresetPluginJobsTest, ImportAndExportGoThroughTheUsersFiles)
{
    start(twoDisplays());
    const std::wstring imported = presetFile(L"import.xml");
    ASSERT_TRUE(writeFileText(imported, "<presets pnp=\"DEL40EE\"><preset name=\"Game\"><pair><vcp value=\"16\"/>"
                                        "<value value=\"80\"/></pair></preset></presets>"));
    presets().importFile(imported, kDell);
    ASSERT_TRUE(events.waitFor(L"import_job_completed"));
    EXPECT_TRUE(presets().hasPreset(kDell, L"Game"));
    EXPECT_EQ(fileText(presetFile(kDellFile)), kEmptyFile); // an import writes no preset file

    // A file that holds no presets imports nothing, and says so to the pages.
    ASSERT_TRUE(writeFileText(imported, "<settings pnp=\"DEL40EE\"/>"));
    presets().importFile(imported, kAoc);
    drainJobs();
    EXPECT_EQ(events.keys(), (std::vector<std::wstring>{L"import_job_completed", L"import_job_failed"}));
    EXPECT_FALSE(presets().hasPreset(kAoc, L"Game"));

    const std::wstring exported = presetFile(L"export.xml");
    presets().exportPresets(exported, {L"Game"}, kDell);
    drainJobs();
    EXPECT_EQ(events.keys().back(), L"export_job_completed");
    // An export to a folder that does not exist fails, and says so.
    presets().exportPresets(presetFile(L"missing\\export.xml"), {L"Game"}, kDell);
    drainJobs();
    EXPECT_EQ(events.keys().back(), L"export_job_failed");
    EXPECT_EQ(fileText(exported), "<?xml version=\"1.0\"?><presets pnp=\"DEL40EE\"><preset name=\"Game\"><pair>"
                                  "<vcp value=\"16\"/><value value=\"80\"/></pair></preset></presets>");

    // A removal runs on the plug-in's thread, after the page listed the names: it says the set changed.
    presets().removePresets({L"Game"}, kDell);
    drainJobs();
    EXPECT_FALSE(presets().hasPreset(kDell, L"Game"));
    EXPECT_EQ(events.keys().back(), L"PresetChanged");
}

// `count` presets named `prefix` and a number, each of `pairs` pairs.
std::string presetElements(const std::string& prefix, int count, int pairs)
{
    std::string text;
    for (int preset = 0; preset < count; ++preset) {
        text += "<preset name=\"" + prefix + std::to_string(10000 + preset) + "\">";
        for (int pair = 0; pair < pairs; ++pair)
            text += "<pair><vcp value=\"" + std::to_string(16 + pair) + "\"/><value value=\"" +
                    std::to_string(preset) + "\"/></pair>";
        text += "</preset>";
    }
    return text;
}

std::string exportFile(const std::string& presets)
{
    return "<presets pnp=\"DEL40EE\">" + presets + "</presets>";
}

// Two imports of 1,400 presets each made a file of 215,600 nodes that the next start refused.
TEST_F(PresetPluginJobsTest, AMonitorKeepsAThousandPresetsOfUpToThirtyTwoValuesAndItsFileReadsBackWholeAfterARestart)
{
    start(twoDisplays());
    const std::wstring imported = presetFile(L"import.xml");
    const auto import = [&](const std::string& text) {
        ASSERT_TRUE(writeFileText(imported, text));
        presets().importFile(imported, kDell);
        drainJobs();
    };
    // 1,400 presets of 15 values, as a save makes them: the first 1,000 are taken.
    import(exportFile(presetElements("A", 1400, 15)));
    // The same names with 32 values each replace them: the monitor's presets are at both caps.
    import(exportFile(presetElements("A", 1000, 32)));
    // New names find no room, nor does a preset of 33 values under any name.
    import(exportFile(presetElements("B", 400, 15)));
    import(exportFile(presetElements("A", 1, 33)));
    EXPECT_EQ(events.fileOutcomes(),
              (std::vector<std::wstring>{L"presets imported, left out 400", L"presets imported, left out 0",
                                         L"presets imported, left out 400", L"presets imported, left out 1"}));
    // Saving the monitor's values under a new name finds no room either; a name held takes up to 32.
    presets().save(kDell, L"New");
    ASSERT_TRUE(events.waitFor(VMK::PresetPlugin::kSaveRefusedKey));
    EXPECT_FALSE(presets().hasPreset(kDell, L"New"));
    EXPECT_FALSE(presets().setPairs(kDell, L"New", {{0x10, 1}}));
    EXPECT_TRUE(presets().setPairs(kDell, L"A10999", VMK::VcpPairs(32, {0x10, 7})));
    EXPECT_FALSE(presets().setPairs(kDell, L"A10999", VMK::VcpPairs(33, {0x10, 7})));
    presets().setDefaultPreset(kDell, L"A10999");
    drainJobs();

    // The file at the caps comes back whole after a restart, with nothing kept aside (the default
    // preset is applied at the start).
    stop();
    start(twoDisplays());
    const std::vector<std::wstring> keys = events.keys();
    int loads = static_cast<int>(std::count(keys.begin(), keys.end(), L"load_job_completed"));
    EXPECT_TRUE(presets().isLoaded(kDell));
    EXPECT_FALSE(fileExists(presetFile(kDellFile) + L".bad"));
    std::list<std::wstring> names;
    presets().getUserPresetNames(kDell, names);
    ASSERT_EQ(names.size(), 1000u);
    EXPECT_EQ(names.front(), L"A10000");
    EXPECT_EQ(names.back(), L"A10999");
    // Applied, each preset writes the values it was given.
    const auto applied = [&](const std::wstring& name) {
        const size_t before = ddc().writes().size();
        presets().load(kDell, name);
        EXPECT_TRUE(events.waitFor(L"load_job_completed", ++loads));
        drainJobs();
        const std::vector<Write> writes = ddc().writes();
        return std::vector<Write>(writes.begin() + static_cast<std::ptrdiff_t>(before), writes.end());
    };
    const auto writesOf = [](int count, int value) {
        std::vector<Write> writes;
        for (int code = 16; code < 16 + count; ++code)
            writes.push_back({kDell, code, value});
        return writes;
    };
    EXPECT_EQ(applied(L"A10000"), writesOf(32, 0));
    EXPECT_EQ(applied(L"A10500"), writesOf(32, 500));
    EXPECT_EQ(applied(L"A10999"), std::vector<Write>(32, Write{kDell, 0x10, 7}));
    std::wstring defaultName;
    EXPECT_TRUE(presets().getDefaultPreset(kDell, defaultName));
    EXPECT_EQ(defaultName, L"A10999");

    // An export of them all imports whole on another monitor.
    const std::wstring exported = presetFile(L"export.xml");
    presets().exportPresets(exported, names, kDell);
    drainJobs();
    presets().importFile(exported, kAoc);
    drainJobs();
    EXPECT_EQ(events.fileOutcomes().back(), L"presets imported, left out 0");
    std::list<std::wstring> copied;
    presets().getUserPresetNames(kAoc, copied);
    EXPECT_EQ(copied, names);
}

// Written by hand, or before a monitor's presets had caps: what it cannot keep stays in a copy.
TEST_F(PresetPluginJobsTest, AFileHoldingMorePresetsThanAMonitorKeepsIsReadAsFarAsTheyGoAndCopiedAside)
{
    start(twoDisplays());
    const std::string file = presetElements("A", 1200, 1);
    ASSERT_TRUE(writeFileText(presetFile(kDellFile), file));
    reloadAll();
    std::list<std::wstring> names;
    presets().getUserPresetNames(kDell, names);
    EXPECT_EQ(names.size(), 1000u);
    EXPECT_EQ(names.back(), L"A10999");
    EXPECT_EQ(fileText(presetFile(kDellFile) + L".bad"), file);
}

// A file held while the session made a preset, and filled up meanwhile, has no room for it: the
// log counts what was not kept.
TEST_F(PresetPluginJobsTest, APresetMadeWhileItsFileWasHeldThatFindsNoRoomIsCountedInTheLog)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    start(twoDisplays());
    const std::wstring file = presetFile(kDellFile);
    const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    reloadAll();
    ASSERT_TRUE(presets().setPairs(kDell, L"Movie", {{0x10, 40}}));
    CloseHandle(held);
    ASSERT_TRUE(writeFileText(file, presetElements("A", 1000, 1)));
    presets().saveFile(kDell);
    drainJobs();
    EXPECT_FALSE(presets().hasPreset(kDell, L"Movie"));
    const std::wstring counted = L"1 presets that waited for " + file + L" found no room";
    const auto lines = machine().debugOutput().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::wstring& line) { return line.find(counted) != std::wstring::npos; }),
              1);
}

// Saved over without its copy, the file would lose what the monitor cannot keep: it waits, as a
// held file does, and the changes made meanwhile reach it once the copy can be made.
TEST_F(PresetPluginJobsTest, AFileBeyondTheCapsThatCannotBeCopiedAsideIsNotSavedOverUntilItIs)
{
    start(twoDisplays());
    const std::wstring path = presetFile(kDellFile);
    const std::string file = presetElements("A", 1, 33);
    ASSERT_TRUE(writeFileText(path, file));
    ASSERT_TRUE(CreateDirectoryW((path + L".bad").c_str(), nullptr)); // no copy can take its name
    reloadAll();
    ASSERT_TRUE(presets().setPairs(kDell, L"Movie", {{0x10, 40}}));
    presets().saveFile(kDell);
    drainJobs();
    EXPECT_EQ(fileText(path), file);

    ASSERT_TRUE(RemoveDirectoryW((path + L".bad").c_str()));
    presets().saveFile(kDell);
    drainJobs();
    EXPECT_EQ(fileText(path + L".bad"), file);
    EXPECT_EQ(fileText(path), "<?xml version=\"1.0\"?><preset name=\"Movie\"><pair><vcp value=\"16\"/>"
                              "<value value=\"40\"/></pair></preset>");
}

TEST_F(PresetPluginJobsTest, StoppingTheProductCancelsTheLoadAndCallsNoStoppedPlugin)
{
    start(twoDisplays());
    presets().setPairs(kDell, L"Long", {{0x10, 1}, {0x10, 2}, {0x10, 3}, {0x10, 4}});
    ddc().closeGate();
    presets().load(kDell, L"Long");
    ASSERT_TRUE(ddc().waitForWriteAtGate());
    test::DdcStandIn& gate = ddc();
    std::thread opener([&gate] {
        // The write under way completes once the product began to stop.
        while (gate.getState() < VMK::kPluginStopping)
            Sleep(1);
        gate.openGate();
    });
    test::lateCalls() = 0;
    stop();
    opener.join();
    EXPECT_EQ(test::lateCalls().load(), 0);
}

// Other plug-ins' threads and the pages post to the plug-in while it stops: no post may reach the
// thread being deleted (ThreadSanitizer sees a post read the thread as the stop takes it away),
// and once stopped the plug-in queues nothing.
TEST_F(PresetPluginJobsTest, PostsFromAnotherThreadDuringTheStopReachNoDeletedThread)
{
    start(twoDisplays());
    VMK::PresetPlugin& plugin = presets();
    std::atomic<bool> stopped{false};
    std::atomic<int> posts{0};
    std::thread poster([&plugin, &stopped, &posts] {
        while (!stopped.load()) {
            plugin.post(std::make_shared<VMK::EmptyJob>(0), nullptr);
            ++posts;
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(test::waitUntil([&posts] { return posts.load() > 0; }));
    plugin.stop();
    const int postsAtTheStop = posts.load();
    EXPECT_TRUE(test::waitUntil([&] { return posts.load() > postsAtTheStop; }));
    stopped = true;
    poster.join();

    std::shared_ptr<VMK::WorkOperation> late;
    plugin.post(std::make_shared<VMK::EmptyJob>(0), &late);
    EXPECT_FALSE(late);
}

} // namespace
