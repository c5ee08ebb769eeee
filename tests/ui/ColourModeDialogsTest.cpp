// The colour-mode settings' export and import as the "playtone" view model shows their file
// dialogs (scripted as the user answers them), over a stand-in plug-in: what each dialog asks
// for, what a cancelled one leaves, and that the monitor's colour modes decide the answer.
#include "FakeSettingsPlugins.h"

#include "support/MachineTest.h"

#include <PlaytoneFileEventArgs.h>
#include <viewmodels/PlaytoneVM.h>

#include <sim/FileDialogs.h>

#include <commdlg.h>

namespace {

// The path every scripted answer returns; it lies in the folder the dialogs are expected to start
// in, so the plug-in calls and updates below all name it.
const std::wstring kChosen = L"C:\\Users\\User\\Documents\\mine.txml";

// Each test gets a new product, presenter and view model, and the view model is bound to the
// product before any command runs.
class ColourModeDialogsTest : public test::MachineTest {
protected:
    // The view model is initialised here, when the plug-in is present. A test that needs the
    // plug-in absent must build and initialise its own view model after marking it missing.
    ColourModeDialogsTest() { viewModel.init(&product); }

    // The boolean answer is turned into text so that a failed check prints "true" or "false". Any
    // output the call writes is dropped.
    std::wstring command(const std::wstring& name, const std::wstring& arguments)
    {
        std::wstring out;
        return viewModel.call(name, arguments, out) ? L"true" : L"false";
    }
    // The dialogs belong to the simulated machine, so shown() counts dialogs from every view model
    // in the test.
    sim::FileDialogs& dialogs() { return machine().component<sim::FileDialogs>(); }

    test::SettingsProduct product;
    test::FakePresenter presenter;
    // Members are built in the order they are declared, so the presenter exists before this view
    // model is given its address.
    VMK::PlaytoneVM viewModel{&presenter};
};

TEST_F(ColourModeDialogsTest, ExportAndImportAskForAFileWithTheSettingsFileType)
{
    dialogs().answerNext(kChosen);
    EXPECT_EQ(command(L"export", L"mine.txml"), L"true");
    dialogs().answerNext(kChosen);
    EXPECT_EQ(command(L"import", L""), L"true");
    // The plug-in receives the path chosen in the dialog, not the name passed as the argument.
    // Only the import is followed by a "write".
    EXPECT_EQ(product.playtone.calls,
              (std::vector<std::wstring>{L"export " + kChosen, L"import " + kChosen, L"write"}));

    const std::vector<sim::FileDialogRecord> shown = dialogs().shown();
    ASSERT_EQ(shown.size(), 2u);
    // The filter text, spaces included, is compared exactly.
    const std::vector<sim::FileTypeFilter> settingsFiles{{L"Tavo XML (*.txml) ", L" *.txml"}};
    for (const sim::FileDialogRecord& dialog : shown) {
        EXPECT_EQ(dialog.owner, 0u);
        EXPECT_EQ(dialog.filters, settingsFiles);
        EXPECT_EQ(dialog.defaultExtension, L"txml");
        // A standard user cannot write the program's folder: the dialogs start where they can.
        EXPECT_EQ(dialog.initialFolder, L"C:\\Users\\User\\Documents");
        EXPECT_FALSE(dialog.open);
    }
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].initialName, L"mine.txml");
    // The save dialog hides the read-only box and asks before it replaces an existing file.
    EXPECT_EQ(shown[0].flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_FALSE(shown[1].save);
    EXPECT_EQ(shown[1].initialName, L"");
    // The import dialog sets none of the three flags, so it does not require the file to exist.
    EXPECT_EQ(shown[1].flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST), 0u);
    // Both commands report only "started" here. The import also lists the values it skipped, which
    // is empty in this test.
    EXPECT_EQ(presenter.updates,
              (std::vector<std::wstring>{
                  LR"({"name":"evt.playtone.export","result":"started","file":"C:\\Users\\User\\Documents\\mine.txml"})",
                  LR"({"name":"evt.playtone.import","result":"started","file":"C:\\Users\\User\\Documents\\mine.txml",)"
                  LR"("skipped":[]})"}));
}

// A name typed without an extension gets the settings file's own.
TEST_F(ColourModeDialogsTest, AnExportNamedWithoutExtensionIsATxmlFile)
{
    // The answer has no extension, and the plug-in is asked to export to the same path with
    // ".txml" added.
    dialogs().answerNext(L"C:\\Users\\User\\Documents\\noext");
    EXPECT_EQ(command(L"export", L""), L"true");
    EXPECT_EQ(product.playtone.calls,
              std::vector<std::wstring>{L"export C:\\Users\\User\\Documents\\noext.txml"});
}

// Every end of an export or an import reaches the page with what came of it.
TEST_F(ColourModeDialogsTest, TheEndsOfExportsAndImportsAreTold)
{
    // The skipped entries show up in the import's "started" update, before any end event comes.
    product.playtone.skipped = {L"Brightness: -5 is outside the range 0 to 100."};
    dialogs().answerNext(kChosen);
    EXPECT_EQ(command(L"import", L""), L"true");
    VMK::PlaytoneFileEventArgs imported(VMK::PlaytoneFileEventArgs::kImportKey);
    imported.written = 13;
    imported.refused = 1;
    // This event has counts but no `done` set, and it is told as "failed" together with the
    // written and refused counts.
    product.fireDataEvent(VMK::kPresetPluginId, &imported);
    VMK::PlaytoneFileEventArgs exported(VMK::PlaytoneFileEventArgs::kExportKey);
    exported.done = true;
    exported.path = L"C:\\a.txml";
    // The same event object is sent twice. First it is done, then it is not done and carries a
    // reason, which yields "done" and then "failed" with that reason.
    product.fireDataEvent(VMK::kPresetPluginId, &exported);
    exported.done = false;
    exported.reason = L"C:\\a.txml could not be written: access is denied.";
    product.fireDataEvent(VMK::kPresetPluginId, &exported);

    // A refusal with no reason set is told as "refused", with a reason that names the chosen file
    // as not a settings file.
    product.playtone.answer = false;
    dialogs().answerNext(kChosen);
    EXPECT_EQ(command(L"import", L""), L"false");
    EXPECT_EQ(presenter.updates,
              (std::vector<std::wstring>{
                  LR"({"name":"evt.playtone.import","result":"started","file":"C:\\Users\\User\\Documents\\mine.txml",)"
                  LR"("skipped":["Brightness: -5 is outside the range 0 to 100."]})",
                  LR"({"name":"evt.playtone.import","result":"failed","file":"C:\\Users\\User\\Documents\\mine.txml",)"
                  LR"("written":13,"refused":1})",
                  LR"({"name":"evt.playtone.export","result":"done","file":"C:\\a.txml"})",
                  LR"({"name":"evt.playtone.export","result":"failed","file":"C:\\a.txml",)"
                  LR"("reason":"C:\\a.txml could not be written: access is denied."})",
                  LR"({"name":"evt.playtone.import","result":"refused","file":"C:\\Users\\User\\Documents\\mine.txml",)"
                  LR"("reason":"C:\\Users\\User\\Documents\\mine.txml is not a colour-mode settings file.","skipped":[]})"}));
}

// A cancelled dialog makes the command answer false and never calls the plug-in. The update then
// reports "cancelled" with an empty file.
TEST_F(ColourModeDialogsTest, ACancelledDialogAnswersFalseAndWritesNothing)
{
    dialogs().cancelNext();
    EXPECT_EQ(command(L"export", L"mine.txml"), L"false");
    dialogs().cancelNext();
    EXPECT_EQ(command(L"import", L""), L"false");
    EXPECT_EQ(dialogs().shown().size(), 2u);
    EXPECT_TRUE(product.playtone.calls.empty());
    EXPECT_EQ(presenter.updates, (std::vector<std::wstring>{
                                     LR"({"name":"evt.playtone.export","result":"cancelled","file":""})",
                                     LR"({"name":"evt.playtone.import","result":"cancelled","file":""})"}));
}

TEST_F(ColourModeDialogsTest, WithoutColourModesTheDialogsStillShowAndTheAnswerIsFalse)
{
    // The plug-in refuses the export and the import itself, and names why.
    product.playtone.answer = false;
    // This text becomes the reason in both refused updates.
    product.playtone.refused = L"This monitor does not take colour modes from Monovue.";
    dialogs().answerNext(kChosen);
    EXPECT_EQ(command(L"export", L"mine.txml"), L"false");
    dialogs().answerNext(kChosen);
    EXPECT_EQ(command(L"import", L""), L"false");
    EXPECT_EQ(dialogs().shown().size(), 2u);
    // The dialogs were answered, so the plug-in is still asked for both commands even though it
    // refuses them.
    EXPECT_EQ(product.playtone.calls, (std::vector<std::wstring>{L"export " + kChosen, L"import " + kChosen}));
    const std::wstring refused = LR"("result":"refused","file":"C:\\Users\\User\\Documents\\mine.txml",)"
                                 LR"("reason":"This monitor does not take colour modes from Monovue.")";
    // The export is told as started before the plug-in refuses it, so that no end of it can come first.
    EXPECT_EQ(presenter.updates,
              (std::vector<std::wstring>{
                  LR"({"name":"evt.playtone.export","result":"started","file":"C:\\Users\\User\\Documents\\mine.txml"})",
                  LR"({"name":"evt.playtone.export",)" + refused + L"}",
                  LR"({"name":"evt.playtone.import",)" + refused + LR"(,"skipped":[]})"}));
}

TEST_F(ColourModeDialogsTest, WithoutAPlaytoneNoDialogOpens)
{
    // The plug-in must be marked missing before init. The view model then answers false and shows
    // no dialog.
    product.missing = {VMK::kPresetPluginId};
    VMK::PlaytoneVM without(&presenter);
    without.init(&product);
    std::wstring out;
    EXPECT_FALSE(without.call(L"export", L"mine.txml", out));
    EXPECT_FALSE(without.call(L"import", L"", out));
    EXPECT_TRUE(dialogs().shown().empty());
}

} // namespace
