// A file dialog the program opens while it answers page script: in front of the browser's
// window, and shown in headless Chromium through the loopback bridge, where the person answers it.
#include "BrowserFixture.h"
#include "HeadlessChromium.h"
#include "support/RequiredTool.h"
#include "support/ScratchFolder.h"

#include <BrowserPage.h>
#include <dialog/HtmlDialog.h>

#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <sim/Desktop.h>
#include <sim/FileDialogs.h>
#include <sim/Text.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <unistd.h>

namespace test {
namespace {

const wchar_t* const kPageFolder = L"C:\\FileDialogPage";

// A dialog whose page has one button: "Export" asks where to save a report and saves it.
class ExportDialog : public VMK::HtmlDialog {
public:
    explicit ExportDialog(std::wstring documents)
        : HtmlDialog(browserPage(kPageFolder), nullptr, 800, 600),
          m_documents(std::move(documents))
    {
    }
    browser::BrowserPage& page() { return *static_cast<browser::BrowserPage*>(view()); }

protected:
    BOOL onInitDialog() override
    {
        externalMethods().add(L"exportReport", {}, VMK::ExternalType::none, [this](const auto&) {
            exportReport();
            return VMK::ExternalValue();
        });
        navigate(std::wstring(kPageFolder) + L"\\html\\export.html");
        return TRUE;
    }
    bool showsOnStart() const override { return false; }

private:
    void exportReport()
    {
        WCHAR path[400] = L"report";
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = hwnd();
        ofn.lpstrFilter = L"Report\0*.report\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = path;
        ofn.nMaxFile = 400;
        ofn.lpstrInitialDir = m_documents.c_str();
        ofn.lpstrTitle = L"Export the Report";
        ofn.lpstrDefExt = L"report";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;
        if (!GetSaveFileNameW(&ofn))
            return;
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, "exported", 8, &written, nullptr);
        CloseHandle(file);
    }

    std::wstring m_documents;
};

void writeMachineFile(const std::wstring& path, const std::string& content)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

class FileDialogPageTest : public BrowserTest {
protected:
    ~FileDialogPageTest() override
    {
        // A file dialog the page failed to answer would hold the dialog's thread for good.
        for (const sim::FileDialogRecord& open : machine().component<sim::FileDialogs>().openDialogs())
            PostMessageW(reinterpret_cast<HWND>(static_cast<uintptr_t>(open.window)), WM_CLOSE, 0, 0);
        if (dialogWindow_)
            PostMessageW(dialogWindow_, WM_CLOSE, 0, 0);
        if (dialogThread_.joinable())
            dialogThread_.join();
        if (!profile_.empty())
            std::filesystem::remove_all(profile_);
    }

    // The export dialog, run modally on a thread of its own as the program's main thread runs
    // its dialog; answers the page's address.
    std::string startDialog(const std::wstring& documents)
    {
        std::promise<std::pair<HWND, std::string>> started;
        auto ready = started.get_future();
        dialogThread_ = std::thread([&started, documents] {
            ExportDialog dialog(documents);
            dialog.create();
            started.set_value({dialog.hwnd(), dialog.page().entryAddress()});
            dialog.doModal();
        });
        const auto [window, address] = ready.get();
        dialogWindow_ = window;
        return address;
    }

    std::filesystem::path profile_;
    HWND dialogWindow_ = nullptr;
    std::thread dialogThread_;
};

TEST_F(FileDialogPageTest, ThePersonAnswersTheSaveDialogInThePage)
{
    const std::optional<std::string> binary = HeadlessChromium::find();
    if (!binary)
        SKIP_FOR_MISSING_TOOL("no Chromium installed: apt-get install chromium, or name one in MONOVUE_CHROMIUM");
    profile_ = scratchFolder() / ("monovue-chromium-" + std::to_string(getpid()));
    std::filesystem::create_directories(profile_);
    HeadlessChromium chromium(*binary, profile_, [] {});

    WCHAR documentsBuffer[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documentsBuffer);
    const std::wstring documents = documentsBuffer;
    CreateDirectoryW(kPageFolder, nullptr);
    CreateDirectoryW((std::wstring(kPageFolder) + L"\\html").c_str(), nullptr);
    writeMachineFile(std::wstring(kPageFolder) + L"\\html\\export.html",
                     "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Export</title>"
                     "<script src=\"../.bridge/external.js\"></script><script src=\"export.js\" defer></script>"
                     "</head><body><button id=\"export\" type=\"button\">Export</button>"
                     "<p id=\"state\"></p></body></html>");
    writeMachineFile(std::wstring(kPageFolder) + L"\\html\\export.js",
                     "document.getElementById('export').addEventListener('click', function () {\n"
                     "  window.external.exportReport();\n"
                     "  document.getElementById('state').textContent = 'returned';\n"
                     "});\n");

    // The person looks at the browser's window.
    sim::Desktop& desktop = machine().component<sim::Desktop>();
    const uint32_t browser = desktop.createWindow({desktop.startProcess(L"C:\\Program Files\\Chromium\\chrome.exe"), 0,
                                                   L"Chrome_WidgetWin_1", L"Export - Chromium", WS_OVERLAPPEDWINDOW, 0,
                                                   sim::Rect{0, 0, 1200, 900}, 0, 0, true});
    desktop.setForeground(browser);

    chromium.open(startDialog(documents));
    ASSERT_TRUE(chromium.waitFor("window.monovue && window.monovue.connected()"));
    // The page's call opens the dialog; page script goes on meanwhile, free to show it.
    chromium.evaluate("document.getElementById('export').click()");
    ASSERT_TRUE(chromium.waitFor("!!document.getElementById('monovue-file-dialog') && "
                                 "document.getElementById('monovue-file-dialog').open"))
        << chromium.evaluate("document.body.innerText").dump();
    // The native dialog shows too, in front of the browser's window (where the page cannot show
    // it, a dialog without a file-name field of its own, that is where the person answers it);
    // the hidden dialog that owns it stays hidden.
    std::optional<sim::DesktopWindow> fileDialog;
    for (const sim::DesktopWindow& window : desktop.windows()) {
        if (window.className == L"#32770" && window.owner == reinterpret_cast<uintptr_t>(dialogWindow_))
            fileDialog = window;
    }
    ASSERT_TRUE(fileDialog);
    EXPECT_TRUE(fileDialog->visible);
    EXPECT_TRUE(fileDialog->topmost) << "above the browser's window even where the system refuses the foreground";
    EXPECT_EQ(desktop.foreground(), fileDialog->handle);
    EXPECT_FALSE(IsWindowVisible(dialogWindow_));
    EXPECT_EQ(chromium.evaluate("document.getElementById('state').textContent"), "returned");
    EXPECT_EQ(chromium.evaluate("document.getElementById('monovue-file-title').textContent"), "Export the Report");
    EXPECT_EQ(chromium.evaluate("document.getElementById('monovue-file-folder').textContent"), sim::toUtf8(documents));
    EXPECT_EQ(chromium.evaluate("document.getElementById('monovue-file-name').value"), "report");
    EXPECT_EQ(chromium.evaluate("document.getElementById('monovue-file-type').textContent"), "Report");
    std::ofstream(buildFolder() + "/file-dialog-page.png", std::ios::binary) << chromium.screenshot();

    // The person types a name and presses Enter.
    chromium.evaluate("document.getElementById('monovue-file-name').value = 'quarterly'");
    chromium.pressKey("Enter", 0x0D);
    const std::wstring saved = documents + L"\\quarterly.report";
    ASSERT_TRUE(waitUntil([&] { return GetFileAttributesW(saved.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    EXPECT_TRUE(chromium.waitFor("!document.getElementById('monovue-file-dialog')"));
    const auto shown = machine().component<sim::FileDialogs>().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].chosen, saved);
    EXPECT_EQ(shown[0].owner, reinterpret_cast<uintptr_t>(dialogWindow_));

    // The Explorer-style dialog holds the name in a combo box instead: the page shows it and
    // enters the answer there all the same.
    machine().component<sim::FileDialogs>().setFileNameField(sim::FileNameField::comboBox);
    chromium.evaluate("document.getElementById('export').click()");
    ASSERT_TRUE(chromium.waitFor("!!document.getElementById('monovue-file-dialog') && "
                                 "document.getElementById('monovue-file-dialog').open"));
    const auto open = machine().component<sim::FileDialogs>().openDialogs();
    ASSERT_EQ(open.size(), 1u);
    const HWND comboDialog = reinterpret_cast<HWND>(static_cast<uintptr_t>(open[0].window));
    EXPECT_TRUE(GetDlgItem(comboDialog, cmb13) && !GetDlgItem(comboDialog, edt1));
    EXPECT_EQ(chromium.evaluate("document.getElementById('monovue-file-name').value"), "report");
    chromium.evaluate("document.getElementById('monovue-file-name').value = 'annual'");
    chromium.pressKey("Enter", 0x0D);
    const std::wstring annual = documents + L"\\annual.report";
    ASSERT_TRUE(waitUntil([&] { return GetFileAttributesW(annual.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    EXPECT_TRUE(chromium.waitFor("!document.getElementById('monovue-file-dialog')"));
    ASSERT_EQ(machine().component<sim::FileDialogs>().shown().size(), 2u);
    EXPECT_EQ(machine().component<sim::FileDialogs>().shown()[1].chosen, annual);
}

} // namespace
} // namespace test
