// The HTML message box over an in-process page: how it sizes, places and shows itself, what ends
// it (and what does not), what its page reaches of the one view model, and its time limit.
#include "UiFixture.h"

#include <messagebox/HtmlMessageBoxDialog.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using VMK::ExternalCallStatus;
using VMK::ExternalValue;
using VMK::HtmlMessageBox;

constexpr const wchar_t* kPageFile = L"C:\\Program Files\\TAVO Monovue\\ui\\html\\dialog_confirm_change.html";

// A view model that records every name the box hands it and answers "seen <name>".
class RecordingBoxModel : public VMK::IHtmlMsgBoxVM {
public:
    bool getData(std::wstring member, std::wstring& out) override { return record(L"get " + member, out); }
    bool setData(std::wstring member, const std::wstring& value) override
    {
        std::wstring ignored;
        return record(L"set " + member + L"=" + value, ignored);
    }
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override
    {
        return record(L"call " + member + L"(" + arguments + L")", out);
    }
    void setTag(INT_PTR tag) override { this->tag = tag; }
    INT_PTR getTag() override { return tag; }

    std::vector<std::wstring> names;
    INT_PTR tag = 0;

private:
    bool record(const std::wstring& name, std::wstring& out)
    {
        names.push_back(name);
        out = L"seen " + name;
        return true;
    }
};

HtmlMessageBox::Style confirmationStyle()
{
    HtmlMessageBox::Style style;
    style.caption = false;
    style.topmost = true;
    style.centred = true;
    return style;
}

class HtmlMessageBoxTest : public test::UiTest {
protected:
    VMK::HtmlMessageBoxDialog& openBox(const HtmlMessageBox::Style& style, VMK::IHtmlMsgBoxVM* model)
    {
        auto page = std::make_unique<VMK::InProcessPage>();
        page_ = page.get();
        page_->addElement(L"ButtonOK", L"Keep");
        page_->addElement(L"ButtonCancel", L"Revert");
        box_ = std::make_unique<VMK::HtmlMessageBoxDialog>(std::move(page), kPageFile, model, style);
        EXPECT_TRUE(box_->create());
        box_->pumpMessages(); // the page loads
        return *box_;
    }
    VMK::HtmlMessageBoxDialog& openBox(const HtmlMessageBox::Style& style = confirmationStyle())
    {
        return openBox(style, &model_);
    }
    ExternalCallStatus js(const std::wstring& method, const std::vector<std::wstring>& arguments, ExternalValue& result)
    {
        std::vector<ExternalValue> values;
        for (const std::wstring& argument : arguments)
            values.push_back(ExternalValue::text(argument));
        return page_->callExternal(method, values, result);
    }
    std::wstring call(const std::wstring& name, const std::wstring& arguments)
    {
        ExternalValue result;
        EXPECT_EQ(js(L"call", {name, arguments}, result), ExternalCallStatus::ok);
        box_->pumpMessages();
        return result.asText();
    }
    RECT windowRect()
    {
        RECT rect{};
        GetWindowRect(box_->hwnd(), &rect);
        return rect;
    }
    static std::string text(const RECT& rect)
    {
        return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
               std::to_string(rect.bottom);
    }
    bool visible() { return IsWindowVisible(box_->hwnd()) != FALSE; }
    bool topmost() { return (GetWindowLongW(box_->hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
    // The box's result once it ended (doModal returns at once then).
    INT_PTR endResult() { return box_->doModal(); }

    RecordingBoxModel model_;
    VMK::InProcessPage* page_ = nullptr; // owned by the box
    std::unique_ptr<VMK::HtmlMessageBoxDialog> box_;
};

TEST_F(HtmlMessageBoxTest, TheConfirmationBoxIsCentredOnTheWorkAreaAndShownOnlyByItsPage)
{
    openBox();
    // The desk's monitor: 1920 x 1080 with the taskbar's 48 pixels at the bottom.
    MONITORINFO monitor{sizeof(monitor)};
    GetMonitorInfoW(MonitorFromWindow(box_->hwnd(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    ASSERT_EQ(text(monitor.rcWork), "0,0,1920,1032");
    // No caption, no edges: the window is the client area, centred with the halves truncated.
    EXPECT_EQ(text(windowRect()), "642,463,1277,569");
    EXPECT_FALSE(visible());
    EXPECT_EQ(GetWindowLongW(box_->hwnd(), GWL_STYLE) & (WS_CAPTION | WS_SYSMENU), 0);

    EXPECT_EQ(call(L"this.show", L"1"), L"");
    EXPECT_TRUE(visible());
    EXPECT_TRUE(topmost());
    call(L"this.show", L"0");
    EXPECT_FALSE(visible());
    call(L"this.show", L"1");
    call(L"this.show", L"yes"); // not a number: 0
    EXPECT_FALSE(visible());

    // Resized by the page: centred again, and hidden until the page shows it.
    call(L"this.show", L"1");
    call(L"this.resize", L"501,200");
    EXPECT_EQ(text(windowRect()), "709,416,1210,616");
    EXPECT_FALSE(visible());
    call(L"this.show", L"1");
    EXPECT_TRUE(visible());
    EXPECT_EQ(text(windowRect()), "709,416,1210,616");

    // A size that is not two numbers, or none, or larger than the work area, changes nothing.
    for (const wchar_t* bad : {L"", L"400", L"0,200", L"400,0", L"1921,200", L"400,1033", L"wide,tall", L"-5,200"}) {
        call(L"this.resize", bad);
        EXPECT_EQ(text(windowRect()), "709,416,1210,616") << std::wstring(bad).size();
        EXPECT_TRUE(visible());
    }
    EXPECT_TRUE(model_.names.empty());
}

TEST_F(HtmlMessageBoxTest, WithACaptionTheBoxKeepsItsPlaceAndGrowsByItsFrame)
{
    HtmlMessageBox::Style style; // caption, topmost, not centred
    openBox(style);
    const RECT before = windowRect();
    EXPECT_NE(GetWindowLongW(box_->hwnd(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(GetWindowLongW(box_->hwnd(), GWL_STYLE) & WS_SYSMENU, 0);
    // The fixed frame (3) on each side and the caption (23) above: 641 x 135.
    EXPECT_EQ(before.right - before.left, 641);
    EXPECT_EQ(before.bottom - before.top, 135);
    EXPECT_TRUE(topmost());
    call(L"this.resize", L"300,100");
    const RECT after = windowRect();
    EXPECT_EQ(text(after), text(RECT{before.left, before.top, before.left + 306, before.top + 129}));
}

TEST_F(HtmlMessageBoxTest, ButtonsAndPageCommandsEndTheBoxWithTheirResult)
{
    // An element clicked, or a command the page calls.
    struct Case {
        const wchar_t* clicked;
        const wchar_t* command;
        INT_PTR result;
    };
    const Case cases[] = {
        {L"ButtonOK", nullptr, 1},   {L"ButtonCancel", nullptr, 2}, {nullptr, L"this.ok", 1},
        {nullptr, L"this.cancel", 2}, {nullptr, L"this.close", 2},
    };
    for (const Case& c : cases) {
        openBox();
        const std::wstring what = c.clicked ? c.clicked : c.command;
        EXPECT_FALSE(box_->isEnded());
        if (c.clicked)
            page_->click(c.clicked);
        else
            call(c.command, L"");
        EXPECT_TRUE(box_->isEnded()) << what.size();
        EXPECT_EQ(endResult(), c.result) << what.size();
    }
    EXPECT_TRUE(model_.names.empty());
}

TEST_F(HtmlMessageBoxTest, EscEndsNothingAndEnterIsLeftToThePage)
{
    openBox();
    HWND surface = page_->innermostWindow();
    static std::vector<WPARAM> s_reached;
    static WNDPROC s_own = nullptr;
    s_reached.clear();
    s_own = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        surface, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_KEYDOWN)
                s_reached.push_back(wParam);
            return CallWindowProcW(s_own, window, message, wParam, lParam);
        })));
    for (const WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN), WPARAM(VK_F5), WPARAM(VK_SPACE), WPARAM(VK_TAB)}) {
        PostMessageW(surface, WM_KEYDOWN, key, 0);
        box_->pumpMessages();
    }
    EXPECT_FALSE(box_->isEnded());
    EXPECT_EQ(s_reached, (std::vector<WPARAM>{VK_RETURN, VK_SPACE, VK_TAB}));
}

TEST_F(HtmlMessageBoxTest, ThePageReachesTheViewModelByWholeNames)
{
    openBox();
    // The box hands the view model its dialog as the tag.
    EXPECT_EQ(model_.tag, reinterpret_cast<INT_PTR>(static_cast<VMK::IGui*>(box_.get())));
    ExternalValue result;
    ASSERT_EQ(js(L"getData", {L"display.setting"}, result), ExternalCallStatus::ok);
    EXPECT_EQ(result.asText(), L"seen get display.setting");
    ASSERT_EQ(js(L"setData", {L"freq", L"75"}, result), ExternalCallStatus::ok);
    EXPECT_TRUE(result.asBoolean());
    EXPECT_EQ(call(L"change_setting", L"1280,1024,75"), L"seen call change_setting(1280,1024,75)");
    EXPECT_EQ(call(L"this.unknown", L"x"), L"seen call this.unknown(x)");
    EXPECT_EQ(model_.names, (std::vector<std::wstring>{L"get display.setting", L"set freq=75",
                                                         L"call change_setting(1280,1024,75)",
                                                         L"call this.unknown(x)"}));
}

TEST_F(HtmlMessageBoxTest, WithoutAViewModelThePageHasNoExternalObject)
{
    openBox(confirmationStyle(), nullptr);
    ExternalValue result;
    for (const wchar_t* method : {L"getData", L"call"})
        EXPECT_EQ(js(method, {L"this.show", L"1"}, result), ExternalCallStatus::unknownMethod);
    // The buttons still end it.
    page_->click(L"ButtonOK");
    EXPECT_EQ(endResult(), 1);
}

TEST_F(HtmlMessageBoxTest, UnansweredTheBoxEndsAsCancelWhenItsTimeRunsOut)
{
    clock().setStepped(true); // the end is told by machine time, which a loaded host would blur
    HtmlMessageBox::Style style = confirmationStyle();
    style.timeLimitMs = 15000;
    const ULONGLONG start = GetTickCount64();
    openBox(style);
    const long left = std::wcstol(call(L"this.time_left", L"").c_str(), nullptr, 10);
    EXPECT_GT(left, 14000);
    EXPECT_LE(left, 15000);
    call(L"this.show", L"1");
    EXPECT_EQ(box_->doModal(), 2);
    const ULONGLONG ended = GetTickCount64();
    EXPECT_GE(ended - start, 15000u);
    EXPECT_LT(ended - start, 16000u);
    // Without a limit the page learns of none.
    openBox();
    EXPECT_EQ(call(L"this.time_left", L""), L"");
}

} // namespace
