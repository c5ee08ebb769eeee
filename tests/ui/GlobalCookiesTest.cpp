// The pages' cookies: the page store, the process-wide store and its file in the user's data
// folder on the machine's disk.
#include "UiFixture.h"
#include "support/MachineFiles.h"
#include "support/NoFileInPlace.h"
#include "support/XmlParserMemory.h"
#include "support/XmlText.h"

#include <FrameworkTrace.h>
#include <UiServices.h>
#include <cookies/Cookies.h>

#include <sim/DebugOutput.h>
#include <sim/Disk.h>
#include <sim/Text.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

using Store = std::map<std::wstring, std::wstring>;

// Each test runs against a product started without DDC. The VMK::Cookies objects the helpers
// create on the spot reach the one process-wide store for every name not starting with "this.", so
// fill and read see what the product loads and saves.
class GlobalCookiesTest : public test::UiTest {
protected:
    void SetUp() override
    {
        startProduct(DdcKind::None);
        drainWorker(); // the product's own load at its start has run before a test puts files down
        // The assertion stops the test before any path is built on an empty folder.
        product().getFolder(VMK::IStorage::kUserDataFolder, folder);
        ASSERT_FALSE(folder.empty());
    }

    sim::Disk& disk() { return machine().component<sim::Disk>(); }
    std::wstring path(const wchar_t* name) const { return folder + L"\\" + name; }

    void writeFile(const wchar_t* name, const std::string& text)
    {
        // An ASSERT inside a helper returns from the helper only, so a failed write lets the
        // calling test go on and fail on its own checks.
        ASSERT_TRUE(disk().writeFile(path(name), std::vector<uint8_t>(text.begin(), text.end())));
    }

    std::optional<std::string> readFile(const wchar_t* name)
    {
        const auto bytes = disk().readFile(path(name));
        // nullopt stands for an absent file, kept apart from an empty one, which the case table
        // compares against.
        return bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end())) : std::nullopt;
    }

    // The process-wide store, filled with exactly `entries`.
    void fill(const Store& entries)
    {
        VMK::Cookies cookies;
        // The name "*" with an empty value clears the shared store, so nothing from an earlier
        // case or test is left in it.
        cookies.set(L"*", L"");
        for (const auto& [name, value] : entries)
            cookies.set(name, value);
    }

    // What the store answers for the names asked.
    Store read(const std::vector<std::wstring>& names)
    {
        VMK::Cookies cookies;
        // Names the store does not hold are left out of the result, so a removed name and a name
        // never set both drop out of the compared map.
        Store found;
        for (const std::wstring& name : names) {
            std::wstring value;
            if (cookies.get(name, value))
                found[name] = value;
        }
        return found;
    }

    std::wstring folder;
};

TEST_F(GlobalCookiesTest, PageNamesStayWithTheirPageAndTheRestAreShared)
{
    VMK::Cookies first;
    VMK::Cookies second;
    // set answers true only for names of the shared store: "this." names stay with the object that
    // set them, so the second object cannot see "this.tab" but reads "theme".
    EXPECT_FALSE(first.set(L"this.tab", L"2"));
    EXPECT_FALSE(first.set(L"this.zoomed", L"1"));
    EXPECT_TRUE(first.set(L"theme", L"dark"));
    EXPECT_TRUE(first.set(L"lang", L"de"));
    std::wstring value;
    EXPECT_FALSE(second.get(L"this.tab", value));
    EXPECT_TRUE(second.get(L"theme", value));
    EXPECT_EQ(value, L"dark");

    // "this.*" empties only the page names, and the shared "theme" survives it.
    EXPECT_FALSE(first.set(L"this.*", L""));
    EXPECT_FALSE(first.get(L"this.tab", value));
    EXPECT_FALSE(first.get(L"this.zoomed", value));
    EXPECT_TRUE(first.get(L"theme", value));

    // An empty value removes a shared name rather than storing an empty string, and "*" then
    // removes every shared name.
    EXPECT_TRUE(first.set(L"lang", L""));
    EXPECT_FALSE(first.get(L"lang", value));
    EXPECT_TRUE(first.set(L"*", L""));
    EXPECT_FALSE(first.get(L"theme", value));
}

TEST_F(GlobalCookiesTest, TheSharedStoreTakesNoValueOnceItHoldsMoreThanTwoHundred)
{
    SetTraceLevel(1);
    VMK::Cookies cookies;
    // name0 to name199 fill the store to exactly 200.
    for (int n = 0; n < 200; ++n)
        cookies.set(L"name" + std::to_wstring(n), L"v");
    EXPECT_TRUE(cookies.set(L"name200", L"v")); // 200 held: still taken, the store reaches 201
    std::wstring value;
    EXPECT_TRUE(cookies.get(L"name200", value));
    const auto refusals = [&] {
        const auto lines = debugLines();
        return std::count(lines.begin(), lines.end(), L"[Cookies::set] too many cookies\n");
    };
    EXPECT_EQ(refusals(), 0);

    // With 201 held, a new name is dropped and so is a change to an existing one, while set still
    // answers true; each refusal writes one trace line, two in all.
    EXPECT_TRUE(cookies.set(L"name201", L"v")); // the page is still told true
    EXPECT_FALSE(cookies.get(L"name201", value));
    EXPECT_TRUE(cookies.set(L"name7", L"changed"));
    EXPECT_TRUE(cookies.get(L"name7", value));
    EXPECT_EQ(value, L"v");
    EXPECT_EQ(refusals(), 2);
    // A removal is no value: it still goes through, and makes room again.
    EXPECT_TRUE(cookies.set(L"name7", L""));
    // After the removal the store is back at 200, so name201 is taken and the store reaches 201
    // again.
    EXPECT_TRUE(cookies.set(L"name201", L"v"));
    EXPECT_TRUE(cookies.get(L"name201", value));
}

TEST_F(GlobalCookiesTest, TheFileIsReadAsTheProgramWritesItAndAsOthersMightHave)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    const std::string declaration = "<?xml version=\"1.0\"?>\n";
    const std::string good = declaration + "<cookie key=\"a\" value=\"first\" />\n";
    const std::string older = declaration + "<cookie key=\"old\" value=\"1\" />\n";
    // UTF-16LE built by hand: the byte-order mark FF FE, then each ASCII character followed by a
    // zero byte.
    std::string wide = "\xff\xfe";
    for (char c : std::string("<cookie key=\"a\" value=\"wide\"/>")) {
        wide += c;
        wide += '\0';
    }
    std::string deep;
    // Two million open tags, never closed, nest the document that deep.
    for (int level = 0; level < 2000000; ++level)
        deep += "<c>";
    struct Case {
        const char* what;
        std::optional<std::string> current; // "global_cookies.xml"; nullopt: absent
        std::optional<std::string> older;   // "global_cokkies.xml"
        bool loaded;
        Store expected;  // the store afterwards; it held {"kept": "yes"} before
        bool keptAside;  // the program's file went to "global_cookies.xml.bad", which the program saves over
        uint64_t size = 0; // the program's file made that long, with zeros after its text
    };
    const Case cases[] = {
        {"program's file", good, older, true, {{L"a", L"first"}}, false},
        {"later of two equal keys", declaration + "<cookie key=\"a\" value=\"1\"/><cookie key=\"a\" value=\"2\"/>",
         std::nullopt, true, {{L"a", L"2"}}, false},
        {"name in any case, attributes absent",
         "<COOKIE key=\"a\" value=\"up\"/><Cookie value=\"no key\"/><cookie key=\"b\"/>", std::nullopt, true,
         {{L"a", L"up"}, {L"", L"no key"}, {L"b", L""}}, false},
        {"cookies beside other elements", "<other key=\"b\" value=\"1\"/><cookie key=\"a\" value=\"top\"/>",
         std::nullopt, true, {{L"a", L"top"}}, false},
        // Another program's document, or the user's: saved over, it would be lost.
        {"another document, cookies inside it",
         "<root><cookie key=\"a\" value=\"inner\"/></root><other key=\"b\" value=\"1\"/>", older, true,
         {{L"old", L"1"}}, true},
        {"another document", "<?xml version=\"1.0\"?><presets pnp=\"DEL40EE\"/>", std::nullopt, false,
         {{L"kept", L"yes"}}, true},
        {"UTF-16 with its byte-order mark", wide, std::nullopt, true, {{L"a", L"wide"}}, false},
        {"only the older name", std::nullopt, older, true, {{L"old", L"1"}}, false},
        // What the program saves of an empty store: the cookies of the older file were cleared since.
        {"only the declaration", declaration, older, true, {}, false},
        {"not XML", std::string("a=first"), older, true, {{L"old", L"1"}}, true},
        {"cut off", declaration + "<cookie key=\"a\" val", older, true, {{L"old", L"1"}}, true},
        {"empty", std::string(), older, true, {{L"old", L"1"}}, true},
        {"bytes that are not UTF-8", "<cookie key=\"bad\" value=\"x\xC3\x28y\xFF\" />", std::nullopt, false,
         {{L"kept", L"yes"}}, true},
        {"2,000,000 levels deep", deep, std::nullopt, false, {{L"kept", L"yes"}}, true},
        {"100 MB", std::string("<cookie key=\"a\" value=\"v\"/>"), std::nullopt, false, {{L"kept", L"yes"}}, true,
         100 * 1024 * 1024},
        {"neither parses", std::string("<cookie"), std::string(""), false, {{L"kept", L"yes"}}, true},
        {"neither there", std::nullopt, std::nullopt, false, {{L"kept", L"yes"}}, false},
    };
    // Each case starts with none of the three files on disk, so a file left or kept aside by an
    // earlier case cannot decide the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(path(L"global_cookies.xml").c_str());
        DeleteFileW(path(L"global_cookies.xml.bad").c_str());
        DeleteFileW(path(L"global_cokkies.xml").c_str());
        if (c.current)
            writeFile(L"global_cookies.xml", *c.current);
        // The 100 MB case pads the short text with zeros up to its size.
        if (c.size != 0)
            ASSERT_TRUE(test::extendFile(path(L"global_cookies.xml"), c.size));
        if (c.older)
            writeFile(L"global_cokkies.xml", *c.older);
        // Before each load the store holds only kept=yes. A load that succeeds replaces it, so
        // kept is gone, while a load that fails leaves it, as the expected maps show.
        fill({{L"kept", L"yes"}});
        // Cleared so that the count below sees only this load's lines.
        machine().debugOutput().clear();
        EXPECT_EQ(VMK::LoadGlobalCookies(), c.loaded);
        // The empty name and "bad" are asked for too, so a cookie without a key, or one from the
        // non-UTF-8 file, would show up.
        EXPECT_EQ(read({L"kept", L"a", L"b", L"", L"old", L"bad"}), c.expected);
        const auto lines = machine().debugOutput().lines();
        const auto logged = std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.find(path(L"global_cookies.xml.bad")) != std::wstring::npos;
        });
        // A kept-aside file is reported in exactly one debug line naming the .bad path.
        EXPECT_EQ(logged, c.keptAside ? 1 : 0);
        if (c.keptAside) {
            EXPECT_FALSE(readFile(L"global_cookies.xml"));
            // Every kept-aside case has a current file, so its text length is the expected size
            // unless the case padded it.
            EXPECT_EQ(test::fileSize(path(L"global_cookies.xml.bad")), c.size != 0 ? c.size : c.current->size());
            // Only unpadded files are compared byte for byte.
            if (c.size == 0)
                EXPECT_EQ(readFile(L"global_cookies.xml.bad"), c.current);
        } else {
            EXPECT_FALSE(readFile(L"global_cookies.xml.bad"));
        }
        // The older file is never written, so it stays where it is, whatever it holds.
        EXPECT_EQ(readFile(L"global_cokkies.xml"), c.older);
    }
}

TEST_F(GlobalCookiesTest, AFileKeptAsideIsNotTheOneTheEndOfTheRunSavesOver)
{
    // The text is cut off inside an attribute value, so the load fails and the file is put aside.
    const std::string damaged = "<?xml version=\"1.0\"?>\n<cookie key=\"theme\" value=\"da";
    writeFile(L"global_cookies.xml", damaged);
    EXPECT_FALSE(VMK::LoadGlobalCookies());
    fill({{L"lang", L"de"}});
    ASSERT_TRUE(VMK::SaveGlobalCookies());
    // The save wrote a new global_cookies.xml and left the damaged text in the .bad file.
    EXPECT_EQ(readFile(L"global_cookies.xml.bad"), damaged);
    const auto saved = readFile(L"global_cookies.xml");
    ASSERT_TRUE(saved);
    // A saved cookie is written as a self-closing element with a space before "/>".
    EXPECT_NE(saved->find("<cookie key=\"lang\" value=\"de\" />"), std::string::npos);
}

// Held by another program at the start, the file is not saved over while it cannot be read; the
// first save once it can reads it again and makes the run's changes on what it holds.
TEST_F(GlobalCookiesTest, AFileHeldAtTheStartIsReadAgainBeforeItIsSavedOver)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    const std::string persons = "<?xml version=\"1.0\"?>\n<cookie key=\"lang\" value=\"de\" />\n"
                                "<cookie key=\"theme\" value=\"dark\" />\n<cookie key=\"zoom\" value=\"125\" />\n";
    const struct {
        const char* what;
        std::vector<std::pair<std::wstring, std::wstring>> changes; // setCookie while it is held
        Store expected;
    } cases[] = {
        {"changed, removed and added",
         {{L"theme", L"light"}, {L"zoom", L""}, {L"tab", L"3"}},
         {{L"lang", L"de"}, {L"theme", L"light"}, {L"tab", L"3"}}},
        {"emptied, then one added", {{L"*", L""}, {L"tab", L"3"}}, {{L"tab", L"3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(path(L"global_cookies.xml.bad").c_str());
        writeFile(L"global_cookies.xml", persons);
        // A share mode of 0 makes other opens of the file fail until the handle is closed.
        const HANDLE held =
            CreateFileW(path(L"global_cookies.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        // Emptied first, so after the failed load the store holds only the case's changes.
        fill({});
        EXPECT_FALSE(VMK::LoadGlobalCookies());
        VMK::Cookies cookies;
        for (const auto& [name, value] : c.changes)
            cookies.set(name, value);
        machine().debugOutput().clear();
        // While the file is still held, the save fails, leaves the file's text as it was and logs
        // that it still cannot be read.
        EXPECT_FALSE(VMK::SaveGlobalCookies());
        EXPECT_EQ(readFile(L"global_cookies.xml"), persons);
        const auto lines = machine().debugOutput().lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.find(path(L"global_cookies.xml") + L" still cannot be read") != std::wstring::npos;
        }));
        cookies.set(L"seen", L"1"); // the next change's save comes after the file is free

        CloseHandle(held);
        // Once the file is free, the save reads its lang, theme and zoom and applies the changes
        // made on top. In the first case theme becomes light, zoom is removed and tab 3 is added,
        // giving lang de, theme light, tab 3 and seen 1. In the second case "*" removes the file's
        // three names before tab is added.
        ASSERT_TRUE(VMK::SaveGlobalCookies());
        Store expected = c.expected;
        expected[L"seen"] = L"1";
        const std::vector<std::wstring> names = {L"lang", L"theme", L"zoom", L"tab", L"seen"};
        EXPECT_EQ(read(names), expected);
        // Emptying the store and loading again shows that the file on disk holds the same map.
        fill({});
        ASSERT_TRUE(VMK::LoadGlobalCookies());
        EXPECT_EQ(read(names), expected) << "as saved";
        // The held file was never put aside.
        EXPECT_FALSE(readFile(L"global_cookies.xml.bad"));
    }
}

// Sixteen megabytes of empty elements took 270 MB to parse.
TEST_F(GlobalCookiesTest, AWideFileOfSixteenMegabytesCostsAFewTimesItsSizeAndIsKeptAside)
{
    const std::string wide = test::wideXml("<cookie key=\"a\" value=\"1\"/>", "", test::kLargestSettingsFile);
    writeFile(L"global_cookies.xml", wide);
    fill({{L"kept", L"yes"}});
    {
        // The memory counter covers only the load inside this scope.
        test::XmlParserMemory memory;
        EXPECT_FALSE(VMK::LoadGlobalCookies());
        // With the reader's own copy of the bytes, three times the file at most.
        EXPECT_LE(memory.peak(), 2 * wide.size());
    }
    // The load failed, so the store still holds kept and nothing from the file.
    EXPECT_EQ(read({L"kept", L"a"}), (Store{{L"kept", L"yes"}}));
    EXPECT_EQ(test::fileSize(path(L"global_cookies.xml.bad")), wide.size());
    // With the file moved to .bad, nothing stands in the way of the save.
    EXPECT_TRUE(VMK::SaveGlobalCookies());
}

// Not a file: the load neither waits for it nor reads it, and the saves leave it where it is.
TEST_F(GlobalCookiesTest, AFifoOrADeviceInTheFilesPlaceIsNeitherReadNorSavedOver)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    for (const char* device : {static_cast<const char*>(nullptr), "/dev/zero", "/dev/null"}) {
        test::NoFileInPlace notAFile(path(L"global_cookies.xml"), device);
        SCOPED_TRACE(notAFile.what());
        ASSERT_TRUE(notAFile.made());
        fill({{L"kept", L"yes"}});
        machine().debugOutput().clear();
        EXPECT_FALSE(VMK::LoadGlobalCookies());
        // readerWaited reports whether the load blocked on the thing in the file's place, and it
        // must not have.
        EXPECT_FALSE(notAFile.readerWaited());
        EXPECT_EQ(read({L"kept"}), (Store{{L"kept", L"yes"}}));
        const auto lines = machine().debugOutput().lines();
        // Exactly one "cannot be read" line for each load.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::wstring& line) {
                                    return line.find(path(L"global_cookies.xml") + L" cannot be read") !=
                                           std::wstring::npos;
                                }),
                  1);
        // A change to the store, so the save that follows has a cookie to write.
        VMK::Cookies().set(L"theme", L"dark");
        EXPECT_FALSE(VMK::SaveGlobalCookies());
        // The save fails without touching the thing in the file's place and without putting it
        // aside as .bad.
        EXPECT_TRUE(notAFile.leftAsItWas());
        EXPECT_FALSE(readFile(L"global_cookies.xml.bad"));
    }
    // With it gone, the next run saves again.
    EXPECT_FALSE(VMK::LoadGlobalCookies());
    EXPECT_TRUE(VMK::SaveGlobalCookies());
    EXPECT_TRUE(readFile(L"global_cookies.xml"));
}

TEST_F(GlobalCookiesTest, AVeryLargeFileLoadsWhole)
{
    // 20,000 lines of about 73 bytes each make roughly 1.4 MB; the first and last keys both coming
    // back shows nothing is dropped at either end.
    std::string text = "<?xml version=\"1.0\"?>\n";
    for (int n = 0; n < 20000; ++n)
        text += "<cookie key=\"k" + std::to_string(n) + "\" value=\"" + std::string(40, 'v') + "\" />\n";
    writeFile(L"global_cookies.xml", text);
    ASSERT_TRUE(VMK::LoadGlobalCookies());
    EXPECT_EQ(read({L"k0", L"k19999"}), (Store{{L"k0", std::wstring(40, L'v')}, {L"k19999", std::wstring(40, L'v')}}));
}

TEST_F(GlobalCookiesTest, SavedCookiesComeBackAsTheyWere)
{
    // Quotes, an ampersand, angle brackets, characters beyond the Basic Multilingual Plane, and
    // leading and trailing spaces must all survive the round trip unchanged.
    const Store stored = {
        {L"quote\"d", L"say \"hi\" & 'bye'"},
        {L"markup", L"<b>a < b</b>"},
        {L"wide \U0001F600", L"\u00e9\U0001F600\u4e2d"},
        {L"blank", L"  two  spaces  "},
    };
    fill(stored);
    ASSERT_TRUE(VMK::SaveGlobalCookies());

    // Top-level "cookie" elements after the declaration, "key" then "value", in name order.
    const auto text = readFile(L"global_cookies.xml");
    ASSERT_TRUE(text);
    // rfind from position 0 can only match at the start, so this checks that the text begins with
    // the declaration.
    EXPECT_EQ(text->rfind("<?xml", 0), 0u);
    const pugi::xml_document document = test::parsedXml(*text);
    std::vector<std::string> keys;
    for (const pugi::xml_node& node : document.children()) {
        EXPECT_STREQ(node.name(), "cookie");
        ASSERT_NE(node.first_attribute(), pugi::xml_attribute());
        EXPECT_STREQ(node.first_attribute().name(), "key");
        EXPECT_STREQ(node.first_attribute().next_attribute().name(), "value");
        keys.push_back(node.attribute("key").value());
    }
    // The keys come in byte order, "blank" < "markup" < "quote"d" < "wide", and the emoji is
    // stored as its four UTF-8 bytes.
    EXPECT_EQ(keys, (std::vector<std::string>{"blank", "markup", "quote\"d", "wide \xF0\x9F\x98\x80"}));

    fill({});
    // Loading into an emptied store brings back each name with its value unchanged.
    ASSERT_TRUE(VMK::LoadGlobalCookies());
    std::vector<std::wstring> names;
    for (const auto& [name, value] : stored)
        names.push_back(name);
    EXPECT_EQ(read(names), stored);

    // A store emptied since comes back empty, not as the older file's cookies.
    fill({});
    ASSERT_TRUE(VMK::SaveGlobalCookies());
    writeFile(L"global_cokkies.xml", "<cookie key=\"old\" value=\"1\"/>");
    fill({{L"kept", L"yes"}});
    // The declaration-only file wins over the older file, and the load replaces kept, so nothing
    // is held.
    ASSERT_TRUE(VMK::LoadGlobalCookies());
    EXPECT_EQ(read({L"kept", L"old"}), Store{});
}

TEST_F(GlobalCookiesTest, ASaveThatFailsPartWayLeavesThePreviousFileWhole)
{
    fill({{L"theme", L"dark"}, {L"lang", L"de"}});
    ASSERT_TRUE(VMK::SaveGlobalCookies());
    const auto before = readFile(L"global_cookies.xml");
    ASSERT_TRUE(before);

    // The new document is longer than the 40 bytes the disk takes before failing.
    fill({{L"theme", L"light"}, {L"lang", L"fr"}, {L"more", std::wstring(500, L'x')}});
    disk().failWritesAfter(40); // the disk fills up in the middle of the new document
    EXPECT_FALSE(VMK::SaveGlobalCookies());
    disk().failWritesAfter(std::nullopt);

    // The failed save leaves the earlier file byte for byte, with no global_cookies.xml.new beside
    // it.
    EXPECT_EQ(readFile(L"global_cookies.xml"), before);
    EXPECT_FALSE(disk().exists(path(L"global_cookies.xml.new")));
    fill({});
    ASSERT_TRUE(VMK::LoadGlobalCookies());
    // Reloading gives the earlier values, with "more" absent.
    EXPECT_EQ(read({L"theme", L"lang", L"more"}), (Store{{L"theme", L"dark"}, {L"lang", L"de"}}));

    // The next change saves a good file.
    fill({{L"theme", L"light"}});
    // With writes working again, the next save replaces the file, and lang, no longer in the
    // store, is gone from it.
    ASSERT_TRUE(VMK::SaveGlobalCookies());
    fill({});
    ASSERT_TRUE(VMK::LoadGlobalCookies());
    EXPECT_EQ(read({L"theme", L"lang"}), (Store{{L"theme", L"light"}}));
}

} // namespace
