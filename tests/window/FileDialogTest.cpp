// The Open and Save As dialogs: a modal dialog window of the calling thread that applies the
// program's flags to the user's answer, scripted by the test or entered through the window.
#include "WindowFixture.h"

#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <sim/FileDialogs.h>
#include <sim/MessageBoxes.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using test::Recorder;

class FileDialogTest : public test::WindowTest {
protected:
    // Fixture for the dialog tests: before each test it makes sure existing.profile is in the
    // Documents folder and opens an overlapping owner window, whose recorder a test can hook to
    // act while a dialog's modal loop runs.
    FileDialogTest()
    {
        WCHAR documents[MAX_PATH] = {};
        // The dialogs start in this folder, and every path the tests expect is built from it.
        SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
        folder_ = documents;
        // CREATE_NEW creates the file only if it is absent; either way existing.profile is there
        // afterwards, which the must-exist and overwrite-prompt cases rely on.
        HANDLE file = CreateFileW((folder_ + L"\\existing.profile").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(file);
        // Owner of every request; timers set on it keep firing during a dialog's loop, which is
        // how the unscripted tests reach the open dialog.
        owner_ = createWindow(ownerRecorder_, WS_OVERLAPPEDWINDOW, nullptr, L"Owner");
    }

    sim::FileDialogs& dialogs() { return machine().component<sim::FileDialogs>(); }
    sim::MessageBoxes& boxes() { return machine().component<sim::MessageBoxes>(); }
    std::wstring inFolder(const std::wstring& name) const { return folder_ + L"\\" + name; }

    // The request the profile pages make; `buffer` must outlive the call.
    OPENFILENAMEW request(std::vector<WCHAR>& buffer, DWORD flags, LPCWSTR defaultExtension = nullptr)
    {
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = owner_;
        // Pairs of description and pattern, ended by an empty string: the literal's own terminator
        // gives the second null.
        ofn.lpstrFilter = L"profile\0*.profile\0";
        ofn.nFilterIndex = 1;
        // Whatever the buffer already holds becomes the dialog's initial name, and the chosen path
        // is written back into it.
        ofn.lpstrFile = buffer.data();
        // Counted in WCHARs, not bytes.
        ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        ofn.lpstrInitialDir = folder_.c_str();
        ofn.Flags = flags;
        ofn.lpstrDefExt = defaultExtension;
        return ofn;
    }

    std::wstring folder_;
    Recorder ownerRecorder_;
    HWND owner_ = nullptr;
};

// One scripted dialog session: the answers queued for it, what the message boxes should answer,
// and the result, chosen name, extended error and count of boxes expected.
struct FlagCase {
    const char* what;
    bool save;
    DWORD flags;
    LPCWSTR defaultExtension;
    // Each name is relative to the folder and is one answer in turn; a refused name leaves the
    // dialog open for the next one.
    std::vector<std::optional<std::wstring>> answers; // nullopt: Cancel
    std::vector<int> boxAnswers;                      // to the message boxes, in order
    BOOL result;
    std::wstring chosen;                              // below the folder; empty when none
    DWORD error;
    // Boxes shown during this case only.
    size_t boxes;
};

TEST_F(FileDialogTest, TheFlagsDecideWhichAnswersTheDialogTakes)
{
    const DWORD openFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;
    const DWORD saveFlags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING;
    // Case one, for example: missing.profile gets a File not found box and the dialog stays open,
    // then existing.profile is taken, so TRUE with one box.
    const std::vector<FlagCase> cases = {
        {"a file that must exist and does not is refused", false, openFlags, nullptr,
         {L"missing.profile", L"existing.profile"}, {}, TRUE, L"existing.profile", 0, 1},
        {"a folder that must exist and does not is refused", false, OFN_PATHMUSTEXIST, nullptr,
         {L"nowhere\\a.profile", std::nullopt}, {}, FALSE, L"", 0, 1},
        {"without must-exist flags a missing file is taken", false, 0, nullptr, {L"missing.profile"}, {}, TRUE,
         L"missing.profile", 0, 0},
        {"overwriting declined keeps the dialog open", true, saveFlags, nullptr,
         {L"existing.profile", L"new.profile"}, {IDNO}, TRUE, L"new.profile", 0, 1},
        {"overwriting confirmed takes the file", true, saveFlags, nullptr, {L"existing.profile"}, {IDYES}, TRUE,
         L"existing.profile", 0, 1},
        {"without the overwrite prompt nobody is asked", true, OFN_PATHMUSTEXIST, nullptr, {L"existing.profile"}, {},
         TRUE, L"existing.profile", 0, 0},
        {"a name without extension gets the default one", true, saveFlags, L"profile", {L"backup"}, {}, TRUE,
         L"backup.profile", 0, 0},
        {"a name with an extension keeps it", true, saveFlags, L"profile", {L"backup.xml"}, {}, TRUE, L"backup.xml",
         0, 0},
        {"the default extension cannot make a name overwrite unasked", true, saveFlags, L"profile", {L"existing"},
         {IDNO}, FALSE, L"", 0, 1},
        {"Cancel gives FALSE and no error", true, saveFlags, L"profile", {std::nullopt}, {}, FALSE, L"", 0, 0},
    };
    for (const FlagCase& flagCase : cases) {
        SCOPED_TRACE(flagCase.what);
        // The list of shown boxes grows across cases, so each case counts from where the last one
        // left it.
        const size_t boxesBefore = boxes().shown().size();
        for (const auto& answer : flagCase.answers) {
            if (answer)
                dialogs().answerNext(*answer);
            else
                dialogs().cancelNext();
        }
        // The last case of a refusal ends with nothing further scripted: Cancel it.
        if (flagCase.result == FALSE && flagCase.answers.back())
            dialogs().cancelNext();
        for (int boxAnswer : flagCase.boxAnswers)
            boxes().answerNext(boxAnswer);
        std::vector<WCHAR> buffer(400, L'\0');
        OPENFILENAMEW ofn = request(buffer, flagCase.flags, flagCase.defaultExtension);
        const BOOL result = flagCase.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
        EXPECT_EQ(result, flagCase.result);
        EXPECT_EQ(CommDlgExtendedError(), flagCase.error);
        if (flagCase.result) {
            EXPECT_EQ(std::wstring(buffer.data()), inFolder(flagCase.chosen));
            // nFileOffset indexes the file name, just past the folder and its backslash.
            EXPECT_EQ(std::wstring(buffer.data() + ofn.nFileOffset), flagCase.chosen);
        }
        EXPECT_EQ(boxes().shown().size() - boxesBefore, flagCase.boxes);
        // No dialog left open and no unused answer, so nothing scripted leaks into the next case.
        EXPECT_TRUE(dialogs().openDialogs().empty());
        EXPECT_EQ(dialogs().takeAnswer().has_value(), false) << "every scripted answer was used";
    }
    // Boxes in the order the cases raised them: case one's File not found, case two's Path does
    // not exist, then case four's overwrite prompt.
    const auto shown = boxes().shown();
    EXPECT_NE(shown[0].text.find(L"File not found"), std::wstring::npos);
    EXPECT_NE(shown[1].text.find(L"Path does not exist"), std::wstring::npos);
    EXPECT_EQ(shown[2].caption, L"Confirm Save As");
    EXPECT_EQ(shown[2].text, L"existing.profile already exists.\nDo you want to replace it?");
}

TEST_F(FileDialogTest, ABufferTooSmallForThePathTellsTheSizeItNeeds)
{
    dialogs().answerNext(L"existing.profile");
    // Eight WCHARs cannot hold the folder plus file name.
    std::vector<WCHAR> buffer(8, L'\0');
    OPENFILENAMEW ofn = request(buffer, OFN_FILEMUSTEXIST);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    // On FNERR_BUFFERTOOSMALL the first WORD of the buffer holds the length needed, terminator
    // included; memcpy reads it without treating the WCHAR buffer as a WORD array.
    std::memcpy(&needed, buffer.data(), sizeof(needed));
    EXPECT_EQ(needed, inFolder(L"existing.profile").size() + 1);
}

TEST_F(FileDialogTest, ARequestTheSystemCannotShowFailsWithItsReason)
{
    std::vector<WCHAR> buffer(400, L'\0');
    OPENFILENAMEW ofn = request(buffer, 0);
    // Twelve is neither accepted size, so the call fails before any dialog is shown: only the
    // later call is recorded.
    ofn.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W; // the older size is still taken
    dialogs().cancelNext();
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(dialogs().shown().size(), 1u);
}

// An unscripted dialog runs its own loop on the calling thread: the thread's other windows
// are still served, and the dialog waits for whoever answers its window.
TEST_F(FileDialogTest, AnUnscriptedDialogRunsItsLoopOnTheCallingThreadUntilItsWindowIsAnswered)
{
    std::vector<WCHAR> buffer(400, L'\0');
    // The file typed below does not exist, so the overwrite prompt stays silent.
    OPENFILENAMEW ofn = request(buffer, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, L"profile");
    ofn.lpstrTitle = L"Specify Profile to Export";
    HWND seen = nullptr;
    ownerRecorder_.setHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Only the first timer with an open dialog acts; later ones fall through to the default
        // handling.
        if (message != WM_TIMER || seen)
            return std::nullopt;
        const auto open = dialogs().openDialogs();
        if (open.empty())
            return 0;
        // The recorded window is an integer handle, widened through uintptr_t back to an HWND.
        seen = reinterpret_cast<HWND>(static_cast<uintptr_t>(open[0].window));
        // The person types a name and clicks Save.
        SendMessageW(seen, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(L"typed"));
        // With the default extension "profile", "typed" is returned as typed.profile.
        SendMessageW(GetDlgItem(seen, IDOK), BM_CLICK, 0, 0);
        return 0;
    });
    SetTimer(owner_, 1, 100, nullptr);
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    KillTimer(owner_, 1);

    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen)); // gone with the dialog
    EXPECT_EQ(std::wstring(buffer.data()), inFolder(L"typed.profile"));
    const auto timers = ownerRecorder_.messages(WM_TIMER);
    ASSERT_FALSE(timers.empty());
    // The timer was handled on this thread, inside the loop the dialog ran.
    EXPECT_EQ(timers.front().threadId, GetCurrentThreadId());
}

TEST_F(FileDialogTest, TheDialogIsAWindowOfTheDesktopWithItsControls)
{
    std::vector<WCHAR> buffer(400, L'\0');
    // Becomes the initial name shown in the file name edit.
    std::wcscpy(buffer.data(), L"mine.profile");
    OPENFILENAMEW ofn = request(buffer, OFN_FILEMUSTEXIST);
    ofn.lpstrTitle = L"Select Profile to Import";
    ownerRecorder_.setHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_TIMER)
            return std::nullopt;
        const auto open = dialogs().openDialogs();
        if (open.empty())
            return 0;
        HWND dialog = reinterpret_cast<HWND>(static_cast<uintptr_t>(open[0].window));
        WCHAR text[MAX_PATH] = {};
        GetClassNameW(dialog, text, MAX_PATH);
        // The system's dialog class name.
        EXPECT_EQ(std::wstring(text), L"#32770");
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner_);
        EXPECT_TRUE(IsWindowVisible(dialog));
        GetWindowTextW(dialog, text, MAX_PATH);
        EXPECT_EQ(std::wstring(text), L"Select Profile to Import");
        EXPECT_EQ(SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text)),
                  static_cast<LRESULT>(folder_.size() + 1));
        EXPECT_EQ(std::wstring(text), folder_);
        GetDlgItemTextW(dialog, edt1, text, MAX_PATH);
        EXPECT_EQ(std::wstring(text), L"mine.profile");
        GetDlgItemTextW(dialog, cmb1, text, MAX_PATH);
        // The type box shows the filter's description.
        EXPECT_EQ(std::wstring(text), L"profile");
        // Closing the dialog is its Cancel.
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        return 0;
    });
    SetTimer(owner_, 1, 100, nullptr);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(dialogs().shown().size(), 1u);
}

TEST_F(FileDialogTest, EveryDialogShownIsRecordedWithWhatTheProgramAskedAndHowItEnded)
{
    std::vector<WCHAR> buffer(400, L'\0');
    // Without an extension; the default one is added to the chosen name, not to this initial one.
    std::wcscpy(buffer.data(), L"mine");
    OPENFILENAMEW save = request(buffer, OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, L"profile");
    save.lpstrTitle = L"Specify Profile to Export";
    save.lpstrFilter = L"profile\0*.profile\0All files\0*.*\0";
    save.nFilterIndex = 2;
    dialogs().answerNext(L"chosen");
    ASSERT_TRUE(GetSaveFileNameW(&save));

    std::vector<WCHAR> other(MAX_PATH, L'\0');
    OPENFILENAMEW open{};
    open.lStructSize = sizeof(open);
    open.lpstrFile = other.data();
    open.nMaxFile = MAX_PATH;
    dialogs().cancelNext();
    ASSERT_FALSE(GetOpenFileNameW(&open));

    const auto shown = dialogs().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].owner, reinterpret_cast<uintptr_t>(owner_));
    EXPECT_EQ(shown[0].title, L"Specify Profile to Export");
    // The double-null filter string, parsed into pairs.
    const std::vector<sim::FileTypeFilter> filters{{L"profile", L"*.profile"}, {L"All files", L"*.*"}};
    EXPECT_EQ(shown[0].filters, filters);
    EXPECT_EQ(shown[0].filterIndex, 2u);
    EXPECT_EQ(shown[0].flags, static_cast<uint32_t>(OFN_OVERWRITEPROMPT | OFN_ENABLESIZING));
    EXPECT_EQ(shown[0].initialFolder, folder_);
    EXPECT_EQ(shown[0].initialName, L"mine");
    EXPECT_EQ(shown[0].defaultExtension, L"profile");
    EXPECT_FALSE(shown[0].open);
    EXPECT_EQ(shown[0].chosen, inFolder(L"chosen.profile"));

    EXPECT_FALSE(shown[1].save);
    EXPECT_EQ(shown[1].owner, 0u);
    EXPECT_EQ(shown[1].title, L"Open"); // the system's title when the program gives none
    EXPECT_TRUE(shown[1].filters.empty());
    EXPECT_FALSE(shown[1].open);
    // Cancelled, so no path was chosen.
    EXPECT_FALSE(shown[1].chosen.has_value());
}

} // namespace
