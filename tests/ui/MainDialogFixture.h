#pragma once
// What the main dialog's tests share: the program's product on the user-interface desk and the
// main dialog over an in-process page that carries the main page's elements, made as
// ShowTintwellGui makes it (the build's page view is the in-process page here).
#include "UiFixture.h"

#include <maindialog/CTintwellDlg.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <functional>
#include <vector>

namespace test {

// The page the last main dialog made by the view hook shows (null once that page is gone), and
// how often the view was announced.
extern VMK::InProcessPage* g_mainDialogPage;
extern std::atomic<int> g_mainDialogAnnouncements;
// Called with each page the view hook makes, on the thread that makes it, when set.
extern std::function<void(VMK::InProcessPage&)> g_pageMade;

// The page file the tests install on the machine's disk.
inline constexpr const wchar_t* kMainPageFile = L"C:\\Program Files\\TAVO Monovue\\ui\\html\\index.html";

// The main dialog, recording the messages its window procedure receives.
class RecordingMainDialog : public VMK::CTintwellDlg {
public:
    RecordingMainDialog(VMK::InProcessPage* page, std::wstring pageFile);
    std::vector<UINT> messages; // every message of the window procedure, in order

protected:
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class MainDialogTest : public UiTest {
protected:
    explicit MainDialogTest(std::string description = uiDeskDescription());
    ~MainDialogTest() override;

    // The program's product, once application sync runs: a dialog opened after it hears of no
    // plug-in coming up in the middle of a test (the page would get "evt.appsync_ready").
    void startSettledProduct();
    // Writes the page file, or leaves it missing.
    static void installPage();
    // A main dialog over a new page holding the main page's elements, created and loaded.
    RecordingMainDialog& openMainDialog(const std::wstring& pageFile = kMainPageFile);
    // Handles what waits for the dialog's thread.
    void pumpMain();
    // Page script calling the main dialog's external object; the result.
    VMK::ExternalValue js(const std::wstring& method, const std::vector<VMK::ExternalValue>& arguments = {});
    static VMK::ExternalValue number(double value) { return VMK::ExternalValue::number(value); }
    static VMK::ExternalValue text(const std::wstring& value) { return VMK::ExternalValue::text(value); }

    // Shows the dialog, has its background erased and answers a pixel of what it drew.
    uint32_t erasedPixel();

    RecordingMainDialog& mainDialog() { return *main_; }
    VMK::InProcessPage& mainPage() { return *mainPage_; }

private:
    std::unique_ptr<RecordingMainDialog> main_;
    VMK::InProcessPage* mainPage_ = nullptr; // owned by the dialog
};

// The user hive's DWORD under the product key (or a key below it); nullopt when missing.
std::optional<DWORD> userDword(const wchar_t* name, const std::wstring& subKey = L"");
bool userKeyExists(const std::wstring& subKey);

} // namespace test
