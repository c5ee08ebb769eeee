// The "appsync" view model over a stand-in plug-in: the configuration texts the page parses,
// the members and what they pass on, bad arguments, the notices, and Add program's dialog.
#include "FakeAppSync.h"

#include "support/MachineFiles.h"
#include "support/MachineTest.h"

#include <DataEventArgs.h>
#include <Utf8Text.h>

#include <viewmodels/AppSyncVM_TAVO.h>

#include <sim/FileDialogs.h>
#include <sim/ShellLinkFile.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kIconFolder[] = L"C:\\ProgramData\\Vellmark\\appsync_icons";

std::string narrow(const std::wstring& text)
{
    return VMK::toUtf8(text);
}

class AppSyncViewModelTest : public test::MachineTest {
protected:
    AppSyncViewModelTest()
    {
        product.appSync.actions = {L"Standard", L"Racing"};
        product.appSync.actionValues = {L"Standard", L"Racing", L"Movie"};
    }

    // A view model of the brand (or the base one) made now, over the product as it is.
    template <class ViewModel = VMK::AppSyncVM_TAVO>
    std::unique_ptr<ViewModel> make()
    {
        auto viewModel = std::make_unique<ViewModel>(&presenter);
        viewModel->init(&product, &storage);
        return viewModel;
    }

    // An icon file as the plug-in leaves it in the icon folder: the page is given only icons that exist.
    static void writeIcon(const std::wstring& name)
    {
        CreateDirectoryW(L"C:\\ProgramData\\Vellmark", nullptr);
        CreateDirectoryW(kIconFolder, nullptr);
        ASSERT_TRUE(test::writeFileText(std::wstring(kIconFolder) + L"\\" + name + L".png", "png"));
    }

    std::wstring config(VMK::AppSyncVM& viewModel)
    {
        std::wstring out;
        EXPECT_TRUE(viewModel.call(L"get_config", L"", out));
        return out;
    }

    test::AppSyncProduct product;
    test::FolderStorage storage;
    test::FakePresenter presenter;
};

// Both view models read the same product, so the two expected texts differ only in how each one
// lays out the presets: the base view model gives one top-level list, and the brand view model
// gives a list inside each row.
TEST_F(AppSyncViewModelTest, ConfigurationTextsKeepTheirLayoutByteForByte)
{
    // The base view model builds its top-level presets from product.appSync.actions, which holds
    // two entries. The expected text also has a leading empty entry, so the list has three.
    auto base = make<VMK::AppSyncVM>();
    auto brand = make();
    // This program carries no string table: the first of the base list is empty then.
    EXPECT_EQ(config(*base), L"{\n\"name\":\"appsync.config\",\n"
                             L"\t\"presets\": [\n\t\t\"\",\n\t\t\"Standard\",\n\t\t\"Racing\"\n\t],\n\n"
                             L"\t\"configs\": [\n\t]\n}\n");
    // The brand's text has no top-level presets block, but it keeps the blank line that comes
    // before "configs".
    EXPECT_EQ(config(*brand), L"{\n\"name\":\"appsync.config\",\n\n\t\"configs\": [\n\t]\n}\n");

    // The row shows nopoll 0 when add gets no third argument. The id is 1 because this is the
    // first record added to the product.
    product.appSync.add(L"Notes", L"Racing");
    EXPECT_EQ(config(*base), L"{\n\"name\":\"appsync.config\",\n"
                             L"\t\"presets\": [\n\t\t\"\",\n\t\t\"Standard\",\n\t\t\"Racing\"\n\t],\n\n"
                             L"\t\"configs\": [\n"
                             L"\t\t{\"id\":1, \"nopoll\":0, \"appname\":\"Notes\", \"preset\":\"Racing\" }\n"
                             L"\t]\n}\n");

    // Paint has no icon file: its row names none, so that the page asks for no file that is not there.
    writeIcon(L"Notes");
    product.appSync.add(L"Paint", L"", 1);
    // Each brand row repeats the whole presets list: "No change" first, then every actionValues
    // entry, which here makes four. substr(1) drops the list's leading tab because the row already
    // ends in a tab before the list.
    const std::wstring presets = L"\t\"presets\": [\n\t\t\"No change\",\n\t\t\"Standard\",\n\t\t\"Racing\",\n"
                                 L"\t\t\"Movie\"\n\t]\n";
    // In these C++ literals each "\\\\" is two backslash characters, which is one escaped
    // backslash in the JSON text. The Notes icon path therefore decodes to single backslashes.
    EXPECT_EQ(config(*brand),
              L"{\n\"name\":\"appsync.config\",\n\n\t\"configs\": [\n"
              L"\t\t{\"id\":1, \"nopoll\":0, \"appname\":\"Notes\", \"preset\":\"Racing\", "
              L"\"icon_filename\":\"C:\\\\ProgramData\\\\Vellmark\\\\appsync_icons\\\\Notes.png\", \t" +
                  presets.substr(1) + L"},\n"
              L"\t\t{\"id\":2, \"nopoll\":1, \"appname\":\"Paint\", \"preset\":\"\", "
              L"\"icon_filename\":\"\", \t" +
                  presets.substr(1) + L"}\n"
              L"\t]\n}\n");
    EXPECT_NE(GetFileAttributesW(kIconFolder) & FILE_ATTRIBUTE_DIRECTORY, 0u) << "the icon folder is made when missing";
}

TEST_F(AppSyncViewModelTest, NamesFromOtherProgramsGiveTextAParserAccepts)
{
    // The name holds quotes, a backslash and a drive colon. These characters must be escaped in
    // JSON and cannot appear in a file name component.
    const std::wstring awkward = L"Say \"hi\" \\ C:\\Games";
    // At 290 characters the name alone is longer than MAX_PATH (260). Any icon path built from it
    // is therefore too long for a file to exist.
    const std::wstring longName(290, L'n');
    product.appSync.add(awkward, L"Rac\"ing");
    product.appSync.add(L"..\\x", L"Standard");
    product.appSync.add(longName, L"Standard");
    product.appSync.actionValues.push_back(L"Quote \" and \\");
    // This is the icon name the row is expected to use. Each quote, backslash and colon becomes an
    // underscore, so "C:\Games" becomes "C__Games" and the whole name stays one component.
    writeIcon(L"Say _hi_ _ C__Games");
    writeIcon(L".._x");

    // nlohmann::json::parse throws on malformed text, so any escaping slip in the configuration
    // fails the test here instead of going unnoticed.
    const auto brand = nlohmann::json::parse(narrow(config(*make())));
    ASSERT_EQ(brand["configs"].size(), 3u);
    // The decoded value is compared with the original wide name. Text that was escaped twice would
    // decode with doubled backslashes and fail this check.
    EXPECT_EQ(brand["configs"][0]["appname"], narrow(awkward)) << "escaped once, not twice";
    EXPECT_EQ(brand["configs"][0]["preset"], "Rac\"ing");
    // The action value holding a quote and a backslash is the last entry of every row's presets
    // list. Checking row 0 shows that the list's entries are escaped as well.
    EXPECT_EQ(brand["configs"][0]["presets"].back(), "Quote \" and \\");
    EXPECT_EQ(brand["configs"][0]["presets"][0], "No change");
    // The icon writer's rule: the name made one path component, inside the icon folder.
    EXPECT_EQ(brand["configs"][0]["icon_filename"], narrow(kIconFolder) + "\\Say _hi_ _ C__Games.png");
    // "..\x" becomes ".._x", so its icon path cannot climb out of the icon folder.
    EXPECT_EQ(brand["configs"][1]["icon_filename"], narrow(kIconFolder) + "\\.._x.png");
    EXPECT_EQ(brand["configs"][2]["appname"], narrow(longName)) << "long names come out whole";
    // Its icon's path is longer than a path may be: no file can have it, and none is named.
    EXPECT_EQ(brand["configs"][2]["icon_filename"], "");

    // Without a display name the icon is the record's own, named by its id as the writer names it.
    product.appSync.add(L"", L"Standard");
    // With an empty display name, the icon file is named by the record's id. The id is taken from
    // the last record added, so the test does not depend on how ids are numbered.
    writeIcon(std::to_wstring(product.appSync.records.back().id));
    const auto unnamed = nlohmann::json::parse(narrow(config(*make())));
    ASSERT_EQ(unnamed["configs"].size(), 4u);
    EXPECT_EQ(unnamed["configs"][3]["icon_filename"],
              narrow(kIconFolder) + "\\" + std::to_string(unnamed["configs"][3]["id"].get<int>()) + ".png");

    // The base view model's top-level presets come from actions, not actionValues. This push
    // therefore tests escaping in that list.
    product.appSync.actions.push_back(L"Back\\slash \"mode\"");
    const auto base = nlohmann::json::parse(narrow(config(*make<VMK::AppSyncVM>())));
    EXPECT_EQ(base["configs"][0]["appname"], narrow(awkward));
    EXPECT_EQ(base["presets"].back(), "Back\\slash \"mode\"");
}

TEST_F(AppSyncViewModelTest, MembersAnswerAndPassChangesOn)
{
    // A filtered count of 2 is what "filter" reports and what makes is_filter_on answer 1 until
    // clear_filter runs.
    product.appSync.filtered = 2;
    auto viewModel = make();
    // kind chooses which of getData, setData or call a row goes through. answer and recorded are
    // compared as flat strings, so every row is checked the same way.
    struct Request {
        enum Kind { Get, Set, Call } kind;
        const wchar_t* member;
        const wchar_t* value;
        const wchar_t* answer;   // "false" when refused; "true <out>" for set and call
        const wchar_t* recorded; // what reached the plug-in, "" for nothing
    };
    using R = Request;
    // The rows run in order against one view model. The second is_filter_on answers 0 only because
    // the clear_filter row before it reached the plug-in. getinfo answers for "supported" only, so
    // "enabled" is refused.
    const Request requests[] = {
        {R::Get, L"supported", L"", LR"({"name":"appsync.supported","value":1})", L""},
        {R::Get, L"enabled", L"", LR"({"name":"appsync.enabled","supported":1,"value":1})", L""},
        {R::Get, L"enable_restore", L"", LR"({"name":"appsync.enable_restore","supported":1,"value":0})", L""},
        {R::Get, L"restore_action", L"",
         LR"({"name":"appsync.restore_action","supported":1,"value":"Standard","values":["Standard","Racing"]})", L""},
        {R::Get, L"filter", L"", LR"({"name":"appsync.filter","value":2})", L""},
        {R::Get, L"unknown", L"", L"false", L""},
        {R::Set, L"enable", L"0", L"true", L"enable 0"},
        {R::Set, L"enabled", L"1", L"true", L"enable 1"},
        {R::Set, L"enable_restore", L"1", L"true", L"restore 1"},
        {R::Set, L"restore_action", L"Racing", L"true", L"restore_action 0 Racing"},
        {R::Set, L"save", L"0", L"true", L"save 0"},
        {R::Call, L"getinfo", L"supported", L"true 1", L""},
        {R::Call, L"getinfo", L"enabled", L"false", L""},
        {R::Call, L"is_enabled", L"", L"true 1", L""},
        {R::Call, L"enable", L"0", L"true ", L"enable 0"},
        {R::Call, L"is_filter_on", L"", L"true 1", L""},
        {R::Call, L"clear_filter", L"", L"true ", L"clear_filter"},
        {R::Call, L"is_filter_on", L"", L"true 0", L""},
        // Nothing found: the page is not told.
        {R::Call, L"refresh", L"", L"true ", L"refresh"},
    };
    for (const Request& request : requests) {
        // The log is cleared for each request, so recorded holds only what that single request
        // passed to the plug-in.
        product.appSync.calls.clear();
        std::wstring out;
        std::wstring answer;
        switch (request.kind) {
        case R::Get:
            answer = viewModel->getData(request.member, out) ? out : L"false";
            break;
        case R::Set:
            answer = viewModel->setData(request.member, request.value) ? L"true" : L"false";
            break;
        case R::Call:
            // A handled call is written as "true " plus its output, so a call with empty output
            // reads "true " with the trailing space.
            answer = viewModel->call(request.member, request.value, out) ? L"true " + out : L"false";
            break;
        }
        EXPECT_EQ(answer, request.answer) << narrow(request.member) << " " << narrow(request.value);
        std::wstring recorded;
        for (const std::wstring& call : product.appSync.calls)
            recorded += (recorded.empty() ? L"" : L"; ") + call;
        EXPECT_EQ(recorded, request.recorded) << narrow(request.member) << " " << narrow(request.value);
    }
    product.appSync.calls.clear();
    // With refreshAdds set, the refresh finds programs. The expected log then gains a "notify"
    // after "refresh", which the earlier refresh row did not produce.
    product.appSync.refreshAdds = true;
    std::wstring out;
    EXPECT_TRUE(viewModel->call(L"refresh", L"", out));
    EXPECT_EQ(product.appSync.calls, (std::vector<std::wstring>{L"refresh", L"notify"})) << "programs found: page told";
}

TEST_F(AppSyncViewModelTest, ActionsAndRemovalsTakeOnlyWellFormedArguments)
{
    product.appSync.add(L"Notes", L"");
    product.appSync.add(L"Paint", L"");
    auto viewModel = make();
    // 99 characters is the longest action text accepted. One more character, as in the next case,
    // makes set_action refuse the call.
    const std::wstring longest(99, L'a');
    const struct {
        const wchar_t* method;
        std::wstring argument;
        bool handled;
        std::wstring recorded;
    } cases[] = {
        {L"set_action", L"7,Racing", true, L"action 7 Racing 0"},
        {L"set_action", L"7,Rac,ing", true, L"action 7 Rac 0"},
        {L"set_action", L"7,Rac'ing", true, L"action 7 Rac 0"},
        {L"set_action", L"7,No change", true, L"action 7 No change 0"},
        {L"set_action", L"7," + longest, true, L"action 7 " + longest + L" 0"},
        {L"set_action", L"7," + longest + L"a", false, L""},
        {L"set_action", L"Racing", false, L""},
        {L"set_action", L"7", false, L""},
        {L"set_action", L"7 Racing", false, L""},
        {L"set_action", L"7,", false, L""},
        {L"set_action", L"", false, L""},
        {L"delete", L"2", true, L"remove 2"},
        {L"delete", L"3", false, L""},
        {L"delete", L"Notes", false, L""},
        {L"delete", L"1x", false, L""},
        {L"delete", L"", false, L""},
    };
    for (const auto& entry : cases) {
        product.appSync.calls.clear();
        std::wstring out;
        EXPECT_EQ(viewModel->call(entry.method, entry.argument, out), entry.handled)
            << narrow(entry.method) << " " << narrow(entry.argument);
        // Only the first call that reached the plug-in is compared. A refused case must leave the
        // log empty.
        EXPECT_EQ(product.appSync.calls.empty() ? L"" : product.appSync.calls.front(), entry.recorded)
            << narrow(entry.method) << " " << narrow(entry.argument);
    }
}

TEST_F(AppSyncViewModelTest, ThePageHearsOfReadinessOnceAndOfEveryChangedList)
{
    // The plug-in is still starting when the view model is made, so it waits for a running event
    // before telling the page it is ready.
    product.appSync.state = VMK::kPluginStarting;
    auto viewModel = make();
    product.appSync.add(L"Notes", L"Racing");
    // A repeated starting event sends nothing to the page.
    product.firePluginEvent(VMK::kAppSyncPluginId, VMK::kPluginStarting);
    EXPECT_TRUE(presenter.updates.empty());
    product.firePluginEvent(VMK::kAppSyncPluginId, VMK::kPluginRunning);
    product.firePluginEvent(VMK::kAppSyncPluginId, VMK::kPluginRunning);
    // The second running event adds nothing: the ready notice and the list it brings are sent only
    // once.
    ASSERT_EQ(presenter.updates.size(), 2u) << "the notice and the list, once";
    EXPECT_EQ(presenter.updates[0], LR"({"name":"evt.appsync_ready","value":1})");
    // The list pushed on readiness includes Notes, which was added after make(). This shows the
    // list is built when the event arrives.
    EXPECT_EQ(presenter.updates[1], config(*viewModel));

    VMK::DataEventArgs changed(L"setting_changed");
    VMK::DataEventArgs other(L"on_off");
    // Only the "setting_changed" data event pushes the configuration again. The "on_off" event
    // before it adds no update.
    product.fireDataEvent(VMK::kAppSyncPluginId, &other);
    product.fireDataEvent(VMK::kAppSyncPluginId, &changed);
    ASSERT_EQ(presenter.updates.size(), 3u);
    EXPECT_EQ(presenter.updates[2], config(*viewModel));

    // A brand view model made while the plug-in runs already says nothing of readiness.
    presenter.updates.clear();
    product.appSync.state = VMK::kPluginRunning;
    auto later = make();
    // The first view model is destroyed before the event. The only one listening is therefore
    // later, which was made while the plug-in was already running.
    viewModel.reset();
    product.firePluginEvent(VMK::kAppSyncPluginId, VMK::kPluginRunning);
    EXPECT_TRUE(presenter.updates.empty());
}

TEST_F(AppSyncViewModelTest, WithoutThePluginNothingAnswersAndNothingIsSent)
{
    // With the plug-in missing, every member and method is expected to refuse, whatever its name
    // or argument.
    product.missing = true;
    auto viewModel = make();
    std::wstring out;
    for (const wchar_t* member : {L"supported", L"enabled", L"config", L"enable_restore", L"restore_action", L"filter"})
        EXPECT_FALSE(viewModel->getData(member, out)) << narrow(member);
    for (const wchar_t* member : {L"enabled", L"enable_restore", L"restore_action", L"save"})
        EXPECT_FALSE(viewModel->setData(member, L"1")) << narrow(member);
    // "1,Racing" is well formed for set_action and delete's parser would not matter here. A
    // refusal can therefore come only from the missing plug-in, not from a bad argument.
    for (const wchar_t* method : {L"getinfo", L"is_enabled", L"enable", L"refresh", L"browse", L"delete", L"set_action",
                                  L"get_config", L"clear_filter", L"is_filter_on"})
        EXPECT_FALSE(viewModel->call(method, L"1,Racing", out)) << narrow(method);
    // A refused call leaves the output string untouched.
    EXPECT_TRUE(out.empty());
    VMK::DataEventArgs changed(L"setting_changed");
    product.fireDataEvent(VMK::kAppSyncPluginId, &changed);
    product.firePluginEvent(VMK::kAppSyncPluginId, VMK::kPluginRunning);
    EXPECT_TRUE(presenter.updates.empty());
    // No page job was queued, so browse did not schedule a dialog either.
    EXPECT_EQ(product.runPageJobs(), 0);
}

TEST_F(AppSyncViewModelTest, AddProgramAsksForAProgramAndTakesAShortcutsTarget)
{
    const std::wstring shortcut = L"C:\\Users\\User\\Desktop\\Tool.lnk";
    // The shortcut file's bytes name C:\Tools\App.exe as its target. The dialog returns the .lnk
    // path, and the view model must follow the shortcut to that target.
    sim::ShellLinkFile link;
    link.localPath = L"C:\\Tools\\App.exe";
    ASSERT_TRUE(test::writeFileBytes(shortcut, link.bytes()));
    auto viewModel = make();
    auto& dialogs = machine().component<sim::FileDialogs>();

    std::wstring out;
    // browse returns at once. The dialog runs later as a page job, which is why nothing has been
    // shown yet.
    ASSERT_TRUE(viewModel->call(L"browse", L"", out));
    EXPECT_TRUE(dialogs.shown().empty()) << "the dialog waits until the page call has returned";
    // answerNext sets what the next dialog returns, so it must be set before runPageJobs shows
    // that dialog.
    dialogs.answerNext(shortcut);
    EXPECT_EQ(product.runPageJobs(), 1);
    // The plug-in receives the shortcut's target in lower case, followed by a notify to the page.
    EXPECT_EQ(product.appSync.calls, (std::vector<std::wstring>{L"add c:\\tools\\app.exe", L"notify"}));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const sim::FileDialogRecord shown = dialogs.shown().front();
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(shown.owner, 0u) << "a presenter without a dialog gives no owner";
    // 0x1004 is OFN_FILEMUSTEXIST (0x1000) together with OFN_HIDEREADONLY (0x4).
    EXPECT_EQ(shown.flags & 0x1004u, 0x1004u) << "file must exist, read-only box hidden";
    EXPECT_EQ(shown.filters, (std::vector<sim::FileTypeFilter>{{L"Programs ", L"*.exe"}}));
    EXPECT_EQ(shown.initialName, L"*.exe") << "this machine has no program-files folder";

    // Cancelled: nothing is added. The folder made meanwhile is where the dialog starts now.
    wchar_t programFiles[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE makes the program-files folder if it is missing, so the next dialog has a
    // folder to start in.
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES | CSIDL_FLAG_CREATE, nullptr, 0, programFiles), S_OK);
    product.appSync.calls.clear();
    dialogs.cancelNext();
    ASSERT_TRUE(viewModel->call(L"browse", L"", out));
    product.runPageJobs();
    EXPECT_TRUE(product.appSync.calls.empty());
    // The cancelled dialog still recorded where it started, and that is now the folder just made.
    EXPECT_EQ(dialogs.shown().back().initialFolder, programFiles);
    EXPECT_EQ(dialogs.shown().back().initialName, L"*.exe");
}

} // namespace
