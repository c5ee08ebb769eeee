/*
 * Shared setup for the main dialog tests. The test build's page-view hook, defined at the end of
 * this file, makes a page that records itself in g_mainDialogPage, calls g_pageMade on it and
 * counts announcements. The fixture starts the product and waits for application sync, writes the
 * page file on the simulated disk, opens the main dialog over an in-process page carrying the main
 * page's elements, and calls that page's external object. Free helpers read DWORDs and keys from
 * the product's key in the user hive.
 */
#include "MainDialogFixture.h"

#include <dialog/PageView.h>

#include <IPlugin.h>
#include <ProductKey.h>
#include <RegistryKey.h>

#include <sim/WindowSurfaces.h>

#include <cstring>

namespace test {

VMK::InProcessPage* g_mainDialogPage = nullptr;
std::atomic<int> g_mainDialogAnnouncements{0};
std::function<void(VMK::InProcessPage&)> g_pageMade;

namespace {

// The elements of the main page that the dialog binds.
void addMainPageElements(VMK::InProcessPage& page)
{
    for (const wchar_t* id : {L"prod_version", L"sysinfo_model_name", L"sysinfo_current_res", L"sysinfo_os",
                              L"sysinfo_language", L"sysinfo_native_driver", L"sysinfo_native_driver_date"})
        page.addElement(id);
    // The radio group has three positions, one for each of the three radio elements added next.
    page.addRadioGroup(L"radio_resize_ui", 3);
    for (const wchar_t* radio : {L"radio_resize_ui_small", L"radio_resize_ui_default", L"radio_resize_ui_large"})
        page.addElement(radio);
}

} // namespace

// The base constructor takes ownership of the page through the unique_ptr.
RecordingMainDialog::RecordingMainDialog(VMK::InProcessPage* page, std::wstring pageFile)
    : CTintwellDlg(std::unique_ptr<VMK::IHtmlView>(page), nullptr, std::move(pageFile))
{
}

LRESULT RecordingMainDialog::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Records each message before the base handles it, so the list keeps arrival order, including
    // messages the base consumes.
    messages.push_back(message);
    return CTintwellDlg::windowProc(message, wParam, lParam);
}

MainDialogTest::MainDialogTest(std::string description) : UiTest(std::move(description))
{
    // An earlier test of the same process counted its own dialogs.
    g_mainDialogAnnouncements = 0;
    // Clears a page pointer that an earlier test may have left behind.
    g_mainDialogPage = nullptr;
}

MainDialogTest::~MainDialogTest()
{
    main_.reset();
}

void MainDialogTest::startSettledProduct()
{
    startProduct();
    VMK::IPlugin* appSync = product().getPlugin(VMK::kAppSyncPluginId);
    ASSERT_NE(appSync, nullptr);
    // Waits until the application sync plug-in reports kPluginRunning, not merely until the
    // plug-in exists.
    ASSERT_TRUE(waitUntil([appSync] { return appSync->getState() == VMK::kPluginRunning; }));
}

void MainDialogTest::installPage()
{
    // Parents are created before children. CreateDirectoryW fails when a folder already exists,
    // and that result is ignored.
    for (const wchar_t* folder : {L"C:\\Program Files\\TAVO Monovue", L"C:\\Program Files\\TAVO Monovue\\ui",
                                  L"C:\\Program Files\\TAVO Monovue\\ui\\html"})
        CreateDirectoryW(folder, nullptr);
    // CREATE_ALWAYS replaces any existing file. The write leaves out the terminating NUL, writing
    // the 15 characters of the doctype.
    HANDLE file = CreateFileW(kMainPageFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const char text[] = "<!DOCTYPE html>";
    DWORD written = 0;
    WriteFile(file, text, sizeof(text) - 1, &written, nullptr);
    CloseHandle(file);
}

RecordingMainDialog& MainDialogTest::openMainDialog(const std::wstring& pageFile)
{
    // Allocated raw, because the dialog's constructor takes ownership; mainPage_ is kept only for
    // access.
    mainPage_ = new VMK::InProcessPage();
    addMainPageElements(*mainPage_);
    main_ = std::make_unique<RecordingMainDialog>(mainPage_, pageFile);
    EXPECT_TRUE(main_->create());
    main_->pumpMessages(); // the page loads
    EXPECT_TRUE(mainPage_->hasDocument());
    return *main_;
}

void MainDialogTest::pumpMain()
{
    main_->pumpMessages();
}

uint32_t MainDialogTest::erasedPixel()
{
    // Shows the dialog first. The invalidation asks for an erase, and UpdateWindow paints
    // synchronously before the surface is read.
    js(L"jsShowUI");
    InvalidateRect(main_->hwnd(), nullptr, TRUE);
    UpdateWindow(main_->hwnd());
    const auto surface = machine().component<sim::WindowSurfaces>().surface(
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(main_->hwnd())));
    // The surface is looked up by the window handle narrowed to 32 bits. The pixel at (2,2) is
    // read, or 0 when the window has no surface.
    return surface ? surface->pixel(2, 2) : 0;
}

VMK::ExternalValue MainDialogTest::js(const std::wstring& method, const std::vector<VMK::ExternalValue>& arguments)
{
    VMK::ExternalValue result;
    // Failures are labelled with the method name. A failed call still returns the default result.
    EXPECT_EQ(mainPage_->callExternal(method, arguments, result), VMK::ExternalCallStatus::ok) << method;
    return result;
}

std::optional<DWORD> userDword(const wchar_t* name, const std::wstring& subKey)
{
    // An empty subKey means the product key itself; otherwise the path is the product key, a
    // backslash and subKey.
    const std::wstring path = subKey.empty() ? std::wstring(VMK::kProductKey) : std::wstring(VMK::kProductKey) + L"\\" + subKey;
    const VMK::RegistryKey key = VMK::RegistryKey::open(HKEY_CURRENT_USER, path, KEY_QUERY_VALUE);
    DWORD type = 0;
    std::vector<BYTE> data;
    // A missing key or value, a type other than REG_DWORD, or data that is not 4 bytes each give
    // nullopt.
    if (!key.valid() || !key.queryValue(name, type, data) || type != REG_DWORD || data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD value = 0;
    // Copied byte by byte because the byte buffer need not be aligned for a DWORD.
    std::memcpy(&value, data.data(), sizeof(value));
    return value;
}

bool userKeyExists(const std::wstring& subKey)
{
    // True when the key can be opened for reading.
    return VMK::RegistryKey::open(HKEY_CURRENT_USER, std::wstring(VMK::kProductKey) + L"\\" + subKey, KEY_READ).valid();
}

} // namespace test

// The build's page view for the dialogs, in these tests: an in-process page.
namespace VMK {

namespace {

// A page that takes itself off test::g_mainDialogPage when it goes (on the thread that owns its
// dialog), so that a test reaches no page whose dialog has closed meanwhile.
class SelfClearingMainDialogPage : public InProcessPage {
public:
    ~SelfClearingMainDialogPage() override
    {
        // Clears the pointer only if it still names this page, so a newer page that took its place
        // is left alone.
        if (test::g_mainDialogPage == this)
            test::g_mainDialogPage = nullptr;
    }
};

} // namespace

std::unique_ptr<IHtmlView> CreatePageView(const std::wstring&)
{
    auto page = std::make_unique<SelfClearingMainDialogPage>();
    // The global is set before g_pageMade runs, so the callback already finds it, on the same
    // thread that makes the page.
    test::g_mainDialogPage = page.get();
    if (test::g_pageMade)
        test::g_pageMade(*page);
    return page;
}

bool AnnouncePageView(IHtmlView&, PageRole)
{
    // Counts every announcement and always reports success.
    ++test::g_mainDialogAnnouncements;
    return true;
}

} // namespace VMK
