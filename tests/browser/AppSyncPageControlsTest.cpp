// The Application sync page used as a person uses it, on the brand machine with running
// programs: the sync and restore switches, the colour mode restored on the desktop, Refresh,
// Add program… with its file dialog, an application's colour mode chosen with the keyboard,
// Delete and Clear, each followed into the application-sync plug-in; and a file dropped on the
// page, which the page keeps (the browser does not leave it) and answers with what works.
#include "PageControls.h"

#include "support/AppSyncMachine.h"
#include "support/MachineFiles.h"
#include "support/ScratchFolder.h"

#include <AppSyncStore.h>
#include <IAppSync.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IStorage.h>
#include <presenter/CurrentProduct.h>

#include <sim/Disk.h>
#include <sim/FileDialogs.h>

#include <objbase.h>
#include <shlobj.h>
#include <gdiplus.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace test {
namespace {

// The application core starts GDI+, with which the product writes the icons, before the
// product and ends it after.
class GdiplusRunning {
protected:
    GdiplusRunning()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~GdiplusRunning() { Gdiplus::GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};

class AppSyncPageControlsTest : private GdiplusRunning, public PageControlsTest {
protected:
    AppSyncPageControlsTest() : PageControlsTest(appSyncBrandMachineDescription()) {}

    // The row of the application named so.
    static std::string row(const std::string& name)
    {
        return "Array.from(document.querySelectorAll('#appsync-list li')).find(li => "
               "li.querySelector('.appsync-name').textContent === '" + name + "')";
    }
    bool listed(const std::string& name) { return chromium().evaluate("!!" + row(name)) == true; }
    // The colour-mode list of the application named so.
    std::string modeList(const std::string& name)
    {
        return "#appsync-list li[data-id='" + chromium().evaluate(row(name) + ".dataset.id").get<std::string>() +
               "'] select";
    }
    // The colour mode the plug-in holds for the application whose name holds `name`; empty when
    // it lists none.
    static std::wstring actionOf(VMK::IAppSync& appSync, const std::wstring& name)
    {
        int count = appSync.getAppCount();
        std::vector<VMK::AppTuningRecord> records(static_cast<size_t>(std::max(count, 1)));
        if (!appSync.getDisplayRecords(records.data(), count))
            return std::wstring();
        for (int i = 0; i < count; ++i) {
            if (std::wstring(records[i].name).find(name) != std::wstring::npos)
                return std::wstring(records[i].action);
        }
        return std::wstring();
    }
    // The lists the program tells from now on are held back from the page, as a busy host
    // delays them, until window.releaseLists() hands them over in order; window.listsTold counts
    // those the page was given.
    void holdLists()
    {
        chromium().evaluate("window.heldLists = []; window.listsTold = 0; const shellUpdate = window.update_Data; "
                            "const given = (text) => { if (JSON.parse(text).name === 'appsync.config') "
                            "++window.listsTold; shellUpdate(text); }; "
                            "window.update_Data = (text) => { if (JSON.parse(text).name === 'appsync.config') "
                            "window.heldLists.push(text); else shellUpdate(text); }; "
                            "window.releaseLists = () => { window.update_Data = given; "
                            "window.heldLists.forEach(given); }");
    }
    // The lists holding `name` the program tells the page from now on, counted in window.listsTold.
    void countLists(const std::string& name)
    {
        chromium().evaluate("window.listsTold = 0; const shellUpdate = window.update_Data; window.update_Data = "
                            "(text) => { shellUpdate(text); if (JSON.parse(text).name === 'appsync.config' && "
                            "text.includes(" + nlohmann::json(name).dump() + ")) ++window.listsTold; }");
    }
    // Calculator and Painter added with Add program…, in that order.
    // The Application page shown, once it can take a program.
    void showApplicationPage()
    {
        ASSERT_TRUE(showPage("appsync"));
        ASSERT_TRUE(chromium().waitFor("!document.getElementById('appsync-browse').disabled"));
    }
    void addCalculatorAndPainter()
    {
        // The calculator's program file, without a version resource: listed under its file name.
        ASSERT_TRUE(writeFileText(kCalculatorImage, "MZ"));
        for (const auto& [image, name] : {std::pair<std::wstring, std::string>{kCalculatorImage, "calculator.exe"},
                                          std::pair<std::wstring, std::string>{kPainterImage, "Maler"}}) {
            machine().component<sim::FileDialogs>().answerNext(image);
            chromium().click("#appsync-browse");
            ASSERT_TRUE(chromium().waitFor("!!" + row(name))) << text("appsync-list");
        }
        ASSERT_TRUE(chromium().waitFor("document.querySelectorAll('#appsync-list li').length === 2"))
            << text("appsync-list");
    }
    // Files dragged from outside the browser and let go over the middle of the element.
    void dropFiles(const std::string& selector, const std::vector<std::string>& files)
    {
        const nlohmann::json box = chromium().evaluate(
            "(() => { const e = document.querySelector(" + nlohmann::json(selector).dump() + "); "
            "e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect(); "
            "return [r.x + r.width / 2, r.y + r.height / 2]; })()");
        const nlohmann::json data{{"items", nlohmann::json::array()}, {"files", files}, {"dragOperationsMask", 1}};
        for (const char* type : {"dragEnter", "dragOver", "drop"})
            chromium().command("Input.dispatchDragEvent", {{"type", type}, {"x", box[0]}, {"y", box[1]}, {"data", data}});
    }
};

TEST_F(AppSyncPageControlsTest, EverySwitchListAndButtonReachesThePluginAndADropLeavesThePageInPlace)
{
    OPEN_SHELL();
    auto* appSync = VMK::currentPlugin<VMK::IAppSync>(VMK::kAppSyncPluginId);
    ASSERT_NE(appSync, nullptr);
    ASSERT_TRUE(showPage("appsync"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('appsync-refresh').disabled"));

    // The two switches, each clicked: the plug-in follows.
    const bool enabled = appSync->isEnabled();
    chromium().click("#appsync-enabled");
    EXPECT_TRUE(settles([&] { return appSync->isEnabled() != enabled; }));
    const bool restore = appSync->isRestoreEnabled();
    chromium().click("#appsync-restore");
    EXPECT_TRUE(settles([&] { return appSync->isRestoreEnabled() != restore; }));

    // The colour mode restored on the desktop, chosen with the keyboard from a list that is
    // wide enough to read and starts with "No change".
    EXPECT_EQ(chromium().evaluate("document.getElementById('appsync-restore-action').options[0].textContent"), "No change");
    EXPECT_TRUE(chromium().evaluate("(() => { const s = document.getElementById('appsync-restore-action'); "
                                    "return s.scrollWidth <= s.clientWidth && s.clientWidth >= 120; })()") == true)
        << chromium().evaluate("document.getElementById('appsync-restore-action').clientWidth").dump();
    ASSERT_TRUE(choose("#appsync-restore-action", "FPS"))
        << chromium().evaluate("Array.from(document.getElementById('appsync-restore-action').options, o => o.textContent)").dump();
    EXPECT_TRUE(settles([&] {
        std::wstring action;
        appSync->getRestoreAction(action, 0);
        return action == L"FPS";
    }));

    // Refresh lists the running programs, Painter ("Maler") among them, at once and again once the
    // program has written their icons; its colour mode chosen with the keyboard in the list told
    // last reaches its record.
    countLists("Maler");
    chromium().click("#appsync-refresh");
    ASSERT_TRUE(chromium().waitFor("window.listsTold > 0 && !!" + row("Maler"))) << text("appsync-list");
    ASSERT_TRUE(choose(modeList("Maler"), "Racing"));
    const auto painterAction = [&] { return actionOf(*appSync, L"Maler"); };
    EXPECT_TRUE(settles([&] { return painterAction() == L"Racing"; })) << painterAction().size();

    // Its Delete refused: the program's list cannot be saved without it (its file read-only, as
    // another user's copy), so the program keeps it; so does the page, and it says so.
    const std::wstring listFile = appSyncListFile();
    ASSERT_TRUE(settles([&] { return GetFileAttributesW(listFile.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    ASSERT_TRUE(SetFileAttributesW(listFile.c_str(), FILE_ATTRIBUTE_READONLY));
    // Painter's Delete as the page shows it when it is pressed: a list read again may give it
    // another id.
    const auto painterDelete = [&] {
        return "#appsync-list li[data-id='" + chromium().evaluate(row("Maler") + ".dataset.id").get<std::string>() +
               "'] button";
    };
    chromium().click(painterDelete());
    EXPECT_TRUE(chromium().waitFor("document.getElementById('appsync-list-answer').textContent === "
                                   "'Maler was not deleted: Monovue still lists it.'"))
        << text("appsync-list-answer");
    EXPECT_TRUE(chromium().evaluate(row("Maler") + ".checkVisibility()") == true) << text("appsync-list");
    EXPECT_EQ(painterAction(), L"Racing");
    EXPECT_EQ(appSync->getFilterCount(), 0);

    // Deleted with its button once the list can be saved: gone, and counted among those the user
    // removed; Clear forgets them.
    ASSERT_TRUE(SetFileAttributesW(listFile.c_str(), FILE_ATTRIBUTE_NORMAL));
    chromium().click(painterDelete());
    EXPECT_TRUE(chromium().waitFor("!" + row("Maler")));
    EXPECT_EQ(text("appsync-list-answer"), "");
    EXPECT_TRUE(settles([&] { return appSync->getFilterCount() == 1; })) << appSync->getFilterCount();
    EXPECT_TRUE(chromium().waitFor("document.getElementById('appsync-filter').textContent === '1'"));
    chromium().click("#appsync-clear-filter");
    EXPECT_TRUE(settles([&] { return appSync->getFilterCount() == 0; }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('appsync-filter').textContent === '0'"));

    // Add program… with its dialog answered: Painter is listed again. The dialog is the page's
    // dialog's own, in front of it and of the browser.
    machine().component<sim::FileDialogs>().answerNext(kPainterImage);
    chromium().click("#appsync-browse");
    EXPECT_TRUE(chromium().waitFor("!!" + row("Maler"))) << text("appsync-list");
    ASSERT_FALSE(machine().component<sim::FileDialogs>().shown().empty());
    EXPECT_EQ(machine().component<sim::FileDialogs>().shown().back().owner, reinterpret_cast<uintptr_t>(dialog().hwnd()));

    // A program dropped on the drop area, and another file on the navigation: the page stays,
    // and says what adds a program.
    const std::filesystem::path folder = scratchFolder() / ("monovue-drop-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "game.exe") << "MZ";
    const std::string address = chromium().evaluate("location.href").get<std::string>();
    dropFiles("#appsync-drop", {(folder / "game.exe").string()});
    EXPECT_TRUE(chromium().waitFor("document.getElementById('appsync-drop-answer').textContent.startsWith('game.exe was not added')"))
        << text("appsync-drop-answer");
    EXPECT_TRUE(chromium().waitFor("document.activeElement === document.getElementById('appsync-browse')"));
    dropFiles("#page-list", {(folder / "game.exe").string()});
    EXPECT_EQ(chromium().evaluate("location.href"), address);
    EXPECT_TRUE(chromium().waitFor("window.monovue.connected() && !document.getElementById('page-appsync').hidden"));
    std::filesystem::remove_all(folder);

    EXPECT_EQ(problems(), "");
}

// A person chooses Painter's colour mode with the keyboard while the program tells its list
// again late, as a busy host does: once without Calculator, which another part of the program
// removed, and built before the person's last key. The row they work in stays, with the focus
// and the mode they chose, Calculator's row goes, the next key reaches the program, and the late
// list's older mode does not come back once they leave the list. A mode the program sets while
// the person is in the list shows once they leave it.
TEST_F(AppSyncPageControlsTest, AListToldAgainLeavesTheModeAPersonChoosesWithTheKeyboardWhereItWas)
{
    OPEN_SHELL();
    auto* appSync = VMK::currentPlugin<VMK::IAppSync>(VMK::kAppSyncPluginId);
    ASSERT_NE(appSync, nullptr);
    ASSERT_NO_FATAL_FAILURE(showApplicationPage());
    ASSERT_NO_FATAL_FAILURE(addCalculatorAndPainter());
    const int calculatorId = std::stoi(chromium().evaluate(row("calculator.exe") + ".dataset.id").get<std::string>());
    const std::string painterMode = modeList("Maler");
    ASSERT_TRUE(choose(painterMode, "Racing"));
    ASSERT_TRUE(settles([&] { return actionOf(*appSync, L"Maler") == L"Racing"; }));
    // The list the person is in, the one the page shows for Painter, and the modes above Racing.
    chromium().evaluate("window.heldMode = document.activeElement");
    const std::string shownMode = "document.querySelector(" + nlohmann::json(painterMode).dump() + ")";
    const std::string shownChoice = shownMode + ".selectedOptions[0].textContent";
    ASSERT_EQ(chromium().evaluate("window.heldMode === " + shownMode), true);
    const auto modeAbove = [&](int steps) {
        return chromium().evaluate("window.heldMode.options[window.heldMode.selectedIndex - " + std::to_string(steps) +
                                   "].textContent").get<std::string>();
    };
    ASSERT_GE(chromium().evaluate("window.heldMode.selectedIndex").get<int>(), 2);
    const std::string above = modeAbove(1);
    const std::string twoAbove = modeAbove(2);
    const auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };

    holdLists();
    ASSERT_TRUE(appSync->removeApp(calculatorId));
    ASSERT_TRUE(chromium().waitFor("window.heldLists.some((text) => !text.includes('calculator.exe'))"));
    press("ArrowUp", VK_UP);
    ASSERT_TRUE(settles([&] { return actionOf(*appSync, L"Maler") == wide(above); }));
    chromium().evaluate("window.releaseLists()");
    EXPECT_TRUE(chromium().waitFor("!" + row("calculator.exe"))) << text("appsync-list");
    EXPECT_EQ(chromium().evaluate("document.activeElement === window.heldMode && window.heldMode === " + shownMode), true);
    EXPECT_EQ(chromium().evaluate(shownChoice), above);
    press("ArrowUp", VK_UP);
    EXPECT_TRUE(settles([&] { return actionOf(*appSync, L"Maler") == wide(twoAbove); }));
    press("Tab", VK_TAB);
    ASSERT_NE(chromium().evaluate("document.activeElement === window.heldMode"), true);
    EXPECT_EQ(chromium().evaluate(shownChoice), twoAbove);

    // Back in the list, as a person tabs to it: Racing set by the program shows once they leave.
    chromium().evaluate(shownMode + ".focus()");
    const int told = chromium().evaluate("window.listsTold").get<int>();
    VMK::AppTuningRecord painter{};
    int count = 1;
    ASSERT_TRUE(appSync->getDisplayRecords(&painter, count));
    ASSERT_TRUE(appSync->setAppAction(painter.id, L"Racing", 0));
    appSync->notifySettingChanged();
    ASSERT_TRUE(chromium().waitFor("window.listsTold > " + std::to_string(told)));
    EXPECT_EQ(chromium().evaluate(shownChoice), twoAbove);
    EXPECT_EQ(chromium().evaluate("document.activeElement === " + shownMode), true);
    press("Tab", VK_TAB);
    EXPECT_TRUE(chromium().waitFor(shownChoice + " === 'Racing'")) << chromium().evaluate(shownChoice).dump();
    EXPECT_EQ(problems(), "");
}

// Painter's colour mode list in the person's hands when another part of the program removes
// Painter: its row goes, and the focus goes to the same list of the row in its place, where the
// person's next key reaches the program. So does the focus of a Delete pressed.
TEST_F(AppSyncPageControlsTest, TheFocusOfARowThatGoesGoesToTheSameListOfTheRowInItsPlace)
{
    OPEN_SHELL();
    auto* appSync = VMK::currentPlugin<VMK::IAppSync>(VMK::kAppSyncPluginId);
    ASSERT_NE(appSync, nullptr);
    ASSERT_NO_FATAL_FAILURE(showApplicationPage());
    ASSERT_NO_FATAL_FAILURE(addCalculatorAndPainter());
    const int painterId = std::stoi(chromium().evaluate(row("Maler") + ".dataset.id").get<std::string>());
    const std::string calculatorMode =
        "document.querySelector(" + nlohmann::json(modeList("calculator.exe")).dump() + ")";
    ASSERT_TRUE(choose(modeList("Maler"), "Racing"));
    ASSERT_TRUE(settles([&] { return actionOf(*appSync, L"Maler") == L"Racing"; }));

    ASSERT_TRUE(appSync->removeApp(painterId));
    EXPECT_TRUE(chromium().waitFor("!" + row("Maler"))) << text("appsync-list");
    ASSERT_TRUE(chromium().waitFor("document.activeElement === " + calculatorMode))
        << chromium().evaluate("document.activeElement.outerHTML").dump();
    const bool last = chromium().evaluate(calculatorMode + ".selectedIndex === " + calculatorMode + ".options.length - 1") == true;
    press(last ? "ArrowUp" : "ArrowDown", last ? VK_UP : VK_DOWN);
    const std::string chosen = chromium().evaluate(calculatorMode + ".selectedOptions[0].textContent").get<std::string>();
    EXPECT_TRUE(settles([&] { return actionOf(*appSync, L"calculator") == std::wstring(chosen.begin(), chosen.end()); }))
        << chosen;

    // Painter added again, and Calculator's Delete pressed: the button waits for the program,
    // and once Calculator's row goes the focus is on the Delete of Painter's, in its place.
    machine().component<sim::FileDialogs>().answerNext(kPainterImage);
    chromium().click("#appsync-browse");
    ASSERT_TRUE(chromium().waitFor("!!" + row("Maler"))) << text("appsync-list");
    const std::string painterDelete =
        "document.querySelector(" + nlohmann::json(modeList("Maler")).dump() + ").parentElement.querySelector('button')";
    chromium().click(modeList("calculator.exe") + " ~ button");
    EXPECT_TRUE(chromium().waitFor("!" + row("calculator.exe"))) << text("appsync-list");
    EXPECT_TRUE(chromium().waitFor("document.activeElement === " + painterDelete))
        << chromium().evaluate("document.activeElement.outerHTML").dump();
    EXPECT_TRUE(settles([&] { return appSync->getAppCount() == 1; })) << appSync->getAppCount();
    EXPECT_EQ(problems(), "");
}

// Calculator and Painter added in that order, then another display made the current one from
// outside the page (as the tray does): the plug-in reloads its list, whose file holds Painter
// first. Delete pressed on Calculator before the page heard of the new list removes Calculator.
TEST_F(AppSyncPageControlsTest, ADeletePressedAfterADisplayChangeRemovesTheApplicationChosen)
{
    OPEN_SHELL();
    auto* appSync = VMK::currentPlugin<VMK::IAppSync>(VMK::kAppSyncPluginId);
    auto* displays = VMK::currentPlugin<VMK::IDisplay>(VMK::kDisplaysPluginId);
    ASSERT_NE(appSync, nullptr);
    ASSERT_NE(displays, nullptr);
    ASSERT_NO_FATAL_FAILURE(showApplicationPage());
    ASSERT_NO_FATAL_FAILURE(addCalculatorAndPainter());
    const std::string calculatorId = chromium().evaluate(row("calculator.exe") + ".dataset.id").get<std::string>();

    holdLists();
    VMK::AppSyncStore* store = VMK::AppSyncStore::existing();
    ASSERT_NE(store, nullptr);
    const std::wstring context = store->getContext();
    const DWORD other = displays->getCurrentDisplay() == kRightDisplay ? kLeftDisplay : kRightDisplay;
    displays->setCurrentDisplay(other);
    // The store's lock covers the switch, its save and its load: the new context is read once
    // the list was reloaded; the program tells the new list, which the page does not see yet.
    ASSERT_TRUE(settles([&] { return store->getContext() != context; })) << "the list was reloaded for the other display";
    ASSERT_TRUE(chromium().waitFor("window.heldLists.length > 0"));
    EXPECT_EQ(chromium().evaluate(row("calculator.exe") + ".dataset.id"), calculatorId) << "the page's list is the one before";

    chromium().click("#appsync-list li[data-id='" + calculatorId + "'] button");
    EXPECT_TRUE(settles([&] { return appSync->getFilterCount() == 1 && appSync->getAppCount() == 1; }))
        << appSync->getAppCount();
    VMK::AppTuningRecord left;
    EXPECT_TRUE(store->findRecord(VMK::AppID(kPainterImage, L"", L"", 0, 0), left)) << "Painter stays";
    EXPECT_EQ(fileText(appSyncListFile()).find("calculator.exe"), std::string::npos) << fileText(appSyncListFile());

    // The lists come to the page late: it shows Painter alone, and nothing refused.
    chromium().evaluate("window.releaseLists()");
    EXPECT_TRUE(chromium().waitFor("document.querySelectorAll('#appsync-list li').length === 1 && !!" + row("Maler")))
        << text("appsync-list");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('appsync-list-answer').textContent === ''"))
        << text("appsync-list-answer");
    EXPECT_EQ(problems(), "");
}

// What became of a colour mode chosen for an application, as the page says it: while another
// program holds the list's file the change waits; a file or folder that is read-only, or a full
// disk, refuses it, and the page gives that reason; once the list can be written nothing is said.
TEST_F(AppSyncPageControlsTest, AChangeWaitingForAHeldListIsSaidAndARefusedOneGivesItsReason)
{
    OPEN_SHELL();
    ASSERT_NO_FATAL_FAILURE(showApplicationPage());
    machine().component<sim::FileDialogs>().answerNext(kPainterImage);
    chromium().click("#appsync-browse");
    ASSERT_TRUE(chromium().waitFor("!!" + row("Maler"))) << text("appsync-list");
    const std::wstring listFile = appSyncListFile();
    ASSERT_TRUE(settles([&] { return fileText(listFile).find("painter.exe") != std::string::npos; }));
    const std::string painterMode =
        "#appsync-list li[data-id='" + chromium().evaluate(row("Maler") + ".dataset.id").get<std::string>() + "'] select";
    const auto says = [&](const std::string& wanted) {
        return chromium().waitFor("document.getElementById('appsync-save-answer').textContent === " +
                                  nlohmann::json(wanted).dump());
    };

    const HANDLE holder = CreateFileW(listFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(choose(painterMode, "Racing"));
    EXPECT_TRUE(says("The file is in use by another program. The change will be saved when it is free."))
        << text("appsync-save-answer");
    // The retry once the file is free runs on the main window's timer, which this shell has not:
    // the application-sync tests follow it; here the next change finds the file free.
    CloseHandle(holder);

    sim::Disk& disk = machine().component<sim::Disk>();
    const struct {
        const char* mode;
        std::function<void(bool)> refuse;
        const char* told;
    } refusals[] = {
        {"FPS", [&](bool on) { SetFileAttributesW(listFile.c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL); },
         "The change was not saved: the file or its folder is read-only."},
        {"Racing", [&](bool on) { disk.failWritesAfter(on ? std::optional<uint64_t>(0) : std::nullopt); },
         "The change was not saved: the disk is full."},
    };
    for (const auto& refusal : refusals) {
        refusal.refuse(true);
        ASSERT_TRUE(choose(painterMode, refusal.mode));
        EXPECT_TRUE(says(refusal.told)) << refusal.told << " / " << text("appsync-save-answer");
        refusal.refuse(false);
    }
    // Once the list can be written, the next change is saved and the page says nothing more.
    ASSERT_TRUE(choose(painterMode, "FPS"));
    EXPECT_TRUE(says("")) << text("appsync-save-answer");
    EXPECT_NE(fileText(listFile).find("FPS"), std::string::npos) << fileText(listFile);
    EXPECT_EQ(problems(), "");
}

// The person's list held by another program at the start: the page says that it will be shown
// once the file is free, not that nothing is listed. A program added meanwhile, which the disk
// cannot keep beside the list either, is said to wait in memory only. Once the file is free the
// program's timer reads it: the person's list is shown with the program added, and nothing more
// is said.
TEST_F(AppSyncPageControlsTest, AListHeldAtTheStartIsShownOnceFreeAndAChangeKeptInMemoryOnlyIsSaid)
{
    const std::wstring listFile = appSyncListFile();
    sim::Disk& disk = machine().component<sim::Disk>();
    ASSERT_TRUE(disk.createFolders(listFile.substr(0, listFile.rfind(L'\\'))));
    ASSERT_TRUE(writeFileText(listFile, "<?xml version=\"1.0\"?>\n<AppSync>\n"
                                        "<App>\n<AppID>\n<name value=\"c:\\games\\racer\\racer.exe\" />\n"
                                        "<description value=\"Racer\" />\n</AppID>\n<displayname value=\"Racer\" />\n"
                                        "<preset value=\"Racing\" />\n</App>\n</AppSync>\n"));
    const HANDLE holder = CreateFileW(listFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    withHiddenWindow(); // its timer tries the file again
    OPEN_SHELL();
    ASSERT_NO_FATAL_FAILURE(showApplicationPage());
    const auto reads = [&](const std::string& id, const std::string& wanted) {
        return chromium().waitFor("((e) => e.checkVisibility() && e.innerText === " + nlohmann::json(wanted).dump() +
                                  ")(document.getElementById('" + id + "'))");
    };
    EXPECT_TRUE(reads("appsync-empty", "The file is in use by another program. The list will be shown when it is free."))
        << text("appsync-empty");

    disk.failWritesAfter(0);
    machine().component<sim::FileDialogs>().answerNext(kPainterImage);
    chromium().click("#appsync-browse");
    ASSERT_TRUE(chromium().waitFor("!!" + row("Maler"))) << text("appsync-list");
    EXPECT_TRUE(reads("appsync-save-answer",
                      "The file is in use by another program, and the change could not be kept beside it: it waits in "
                      "memory only and is lost if Monovue ends before the file is free."))
        << text("appsync-save-answer");
    EXPECT_TRUE(reads("appsync-empty", "The file is in use by another program. The list will be shown when it is free."));

    disk.failWritesAfter(std::nullopt);
    CloseHandle(holder);
    EXPECT_TRUE(chromium().waitFor("!!" + row("Racer") + " && !!" + row("Maler"))) << text("appsync-list");
    EXPECT_TRUE(chromium().waitFor("!document.getElementById('appsync-empty').checkVisibility() && "
                                   "document.getElementById('appsync-save-answer').textContent === ''"))
        << text("appsync-empty") << " / " << text("appsync-save-answer");
    EXPECT_TRUE(settles([&] {
        const std::string kept = fileText(listFile);
        return kept.find("racer.exe") != std::string::npos && kept.find("painter.exe") != std::string::npos;
    })) << fileText(listFile);
    EXPECT_EQ(problems(), "");
}

// The filter of removed programs held by another program: Clear, then a Delete, each said to wait
// for the file while the list is saved; once the file is free the program's timer writes them
// (the program deleted after the Clear is all it holds) and the page says nothing more.
TEST_F(AppSyncPageControlsTest, AClearAndADeleteWaitingForAHeldFilterAreSaidUntilTheFileTakesThem)
{
    withHiddenWindow(); // its timer tries the file again
    OPEN_SHELL();
    auto* appSync = VMK::currentPlugin<VMK::IAppSync>(VMK::kAppSyncPluginId);
    ASSERT_NE(appSync, nullptr);
    std::wstring folder;
    VMK::currentStorage()->getFolder(VMK::IStorage::kUserDataFolder, folder);
    ASSERT_FALSE(folder.empty());
    const std::wstring filterFile = folder + L"\\appsync\\appsync_filter.xml";
    ASSERT_NO_FATAL_FAILURE(showApplicationPage());
    addCalculatorAndPainter();
    chromium().click("#appsync-list li[data-id='" +
                     chromium().evaluate(row("calculator.exe") + ".dataset.id").get<std::string>() + "'] button");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('appsync-filter').textContent === '1'"));
    ASSERT_TRUE(settles([&] { return fileText(filterFile).find("calculator.exe") != std::string::npos; }))
        << fileText(filterFile);
    const auto says = [&](const std::string& wanted) {
        return chromium().waitFor("document.getElementById('appsync-save-answer').textContent === " +
                                  nlohmann::json(wanted).dump());
    };
    const std::string waits = "The file is in use by another program. The change will be saved when it is free.";

    const HANDLE holder = CreateFileW(filterFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    chromium().click("#appsync-clear-filter");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('appsync-filter').textContent === '0'"));
    EXPECT_TRUE(says(waits)) << text("appsync-save-answer");
    chromium().click("#appsync-list li[data-id='" + chromium().evaluate(row("Maler") + ".dataset.id").get<std::string>() +
                     "'] button");
    EXPECT_TRUE(chromium().waitFor("!" + row("Maler"))) << text("appsync-list");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('appsync-filter').textContent === '1'"));
    EXPECT_TRUE(says(waits)) << "the list was saved, the filter still waits: " << text("appsync-save-answer");
    EXPECT_NE(fileText(filterFile + L".pending"), "") << "kept beside the file";

    CloseHandle(holder);
    EXPECT_TRUE(says("")) << text("appsync-save-answer");
    EXPECT_TRUE(settles([&] {
        const std::string kept = fileText(filterFile);
        return kept.find("painter.exe") != std::string::npos && kept.find("calculator.exe") == std::string::npos;
    })) << fileText(filterFile);
    EXPECT_FALSE(fileExists(filterFile + L".pending"));
    EXPECT_EQ(appSync->getFilterCount(), 1);
    EXPECT_EQ(problems(), "");
}

// The filter of removed programs held by another program at the start: which programs the person
// removed is not known, so Refresh adds none and the page says it will work once the file is
// free. Once the program's timer has read it, the line goes and Refresh adds the running programs
// but Painter, which the person removed.
TEST_F(AppSyncPageControlsTest, ARefreshWhileTheFilterIsHeldAddsNothingAndSaysWhy)
{
    wchar_t roaming[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, roaming);
    const std::wstring filterFile = std::wstring(roaming) + L"\\Vellmark\\Lumeric\\2.0\\Tavo\\appsync\\appsync_filter.xml";
    sim::Disk& disk = machine().component<sim::Disk>();
    ASSERT_TRUE(disk.createFolders(filterFile.substr(0, filterFile.rfind(L'\\'))));
    ASSERT_TRUE(writeFileText(filterFile, "<?xml version=\"1.0\"?>\n<AppSyncFilter>\n<AppID>\n"
                                          "<name value=\"c:\\program files\\tintwell\\painter\\painter.exe\" />\n"
                                          "<description value=\"Maler\" />\n<is_modern_app value=\"0\" />\n</AppID>\n"
                                          "</AppSyncFilter>\n"));
    const HANDLE holder = CreateFileW(filterFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    withHiddenWindow(); // its timer tries the file again
    OPEN_SHELL();
    ASSERT_TRUE(showPage("appsync"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('appsync-refresh').disabled"));
    const std::string held = "The file is in use by another program. Refresh will work when it is free.";
    EXPECT_TRUE(chromium().waitFor("((e) => e.checkVisibility() && e.innerText === " + nlohmann::json(held).dump() +
                                   ")(document.getElementById('appsync-refresh-held'))"))
        << text("appsync-refresh-held");

    // The lists the program tells after the click are counted: one follows the Refresh.
    chromium().evaluate("window.listsTold = 0; const shellUpdate = window.update_Data; window.update_Data = (text) => "
                        "{ if (JSON.parse(text).name === 'appsync.config') ++window.listsTold; shellUpdate(text); }");
    chromium().click("#appsync-refresh");
    ASSERT_TRUE(chromium().waitFor("window.listsTold > 0"));
    EXPECT_EQ(chromium().evaluate("document.querySelectorAll('#appsync-list li').length"), 0) << text("appsync-list");
    auto* appSync = VMK::currentPlugin<VMK::IAppSync>(VMK::kAppSyncPluginId);
    ASSERT_NE(appSync, nullptr);
    EXPECT_EQ(appSync->getAppCount(), 0);

    CloseHandle(holder);
    EXPECT_TRUE(chromium().waitFor("!document.getElementById('appsync-refresh-held').checkVisibility() && "
                                   "document.getElementById('appsync-filter').textContent === '1'"))
        << text("appsync-refresh-held") << " / " << text("appsync-filter");
    chromium().click("#appsync-refresh");
    EXPECT_TRUE(chromium().waitFor("!!" + row("Photos"))) << text("appsync-list");
    EXPECT_FALSE(listed("Maler")) << "the person removed it";
    EXPECT_EQ(problems(), "");
}

// A colour mode chosen while another program holds the list, which then lets go of a list that
// is read-only: the page said the change waits, then says it was not saved and why, with the mode
// still shown; once the list can be written the next choice saves both, and the page says nothing.
TEST_F(AppSyncPageControlsTest, AChangeWaitingForAHeldListThatThenRefusesItIsSaidNotSaved)
{
    withHiddenWindow(); // its timer tries the file again
    OPEN_SHELL();
    ASSERT_NO_FATAL_FAILURE(showApplicationPage());
    addCalculatorAndPainter();
    const std::wstring listFile = appSyncListFile();
    ASSERT_TRUE(settles([&] { return fileText(listFile).find("painter.exe") != std::string::npos; }));
    const auto says = [&](const std::string& wanted) {
        return chromium().waitFor("document.getElementById('appsync-save-answer').textContent === " +
                                  nlohmann::json(wanted).dump());
    };

    const HANDLE holder = CreateFileW(listFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(choose(modeList("Maler"), "Racing"));
    EXPECT_TRUE(says("The file is in use by another program. The change will be saved when it is free."))
        << text("appsync-save-answer");
    ASSERT_TRUE(SetFileAttributesW(listFile.c_str(), FILE_ATTRIBUTE_READONLY));
    CloseHandle(holder);
    EXPECT_TRUE(says("The change was not saved: the file or its folder is read-only.")) << text("appsync-save-answer");
    EXPECT_EQ(chromium().evaluate("document.querySelector(" + nlohmann::json(modeList("Maler")).dump() +
                                  ").selectedOptions[0].textContent"),
              "Racing");

    ASSERT_TRUE(SetFileAttributesW(listFile.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(choose(modeList("calculator.exe"), "FPS"));
    EXPECT_TRUE(says("")) << text("appsync-save-answer");
    const std::string kept = fileText(listFile);
    EXPECT_NE(kept.find("Racing"), std::string::npos) << kept;
    EXPECT_NE(kept.find("FPS"), std::string::npos) << kept;
    EXPECT_FALSE(fileExists(listFile + L".pending"));
    EXPECT_EQ(problems(), "");
}

// A program of the same file name from another folder is the same application by the identity
// rule: nothing is added, and the page names the application it was taken as.
TEST_F(AppSyncPageControlsTest, AProgramTakenAsOneAlreadyListedIsNamedOnThePage)
{
    OPEN_SHELL();
    ASSERT_NO_FATAL_FAILURE(showApplicationPage());
    for (const wchar_t* folder : {L"C:\\Tools", L"C:\\Tools\\A", L"C:\\Tools\\B"})
        CreateDirectoryW(folder, nullptr);
    ASSERT_TRUE(writeFileText(L"C:\\Tools\\A\\tool.exe", "MZ"));
    ASSERT_TRUE(writeFileText(L"C:\\Tools\\B\\tool.exe", "MZ"));
    machine().component<sim::FileDialogs>().answerNext(L"C:\\Tools\\A\\tool.exe");
    chromium().click("#appsync-browse");
    ASSERT_TRUE(chromium().waitFor("document.querySelectorAll('#appsync-list li').length === 1")) << text("appsync-list");
    const std::string listed = chromium().evaluate("document.querySelector('#appsync-list .appsync-name').textContent");

    machine().component<sim::FileDialogs>().answerNext(L"C:\\Tools\\B\\tool.exe");
    chromium().click("#appsync-browse");
    const std::string told = "C:\\Tools\\B\\tool.exe was not added: Monovue takes it as the same application as " +
                             listed + " (c:\\tools\\a\\tool.exe), which is already listed.";
    // The program names the added file as it takes it, in lower case.
    EXPECT_TRUE(chromium().waitFor("document.getElementById('appsync-add-answer').textContent.toLowerCase() === " +
                                   nlohmann::json(told).dump() + ".toLowerCase()"))
        << text("appsync-add-answer");
    EXPECT_EQ(chromium().evaluate("document.querySelectorAll('#appsync-list li').length"), 1);
    EXPECT_EQ(problems(), "");
}

} // namespace
} // namespace test
