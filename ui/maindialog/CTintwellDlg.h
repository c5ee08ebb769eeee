#pragma once
// The program's main window: shows the installed page "index.html", offers it the page methods
// (MainDialogPageMethods.cpp) as its external object, owns the presenter that routes the
// page's requests, fills a few page elements with system information, keeps the page from
// acting like a browser (browser keys, zoom keys, Ctrl with the wheel, touch gestures), and
// relays the notices other parts of the program post to it (WM_COMMAND 3252 to 3268).
//
// It stays hidden until its page shows it (jsShowUI), unless the page file is missing or the
// user asks for the interface again, when it shows itself. Everything runs on the thread that
// made it, the program's main thread.
#include "dialog/HtmlDialog.h"
#include "hotkeys/HotkeyEditor.h"

#include <SaveAnswer.h>

#include <windows.h>

#include <memory>
#include <string>

namespace VMK {

class PresenterTAVO;
struct ProfileFileOutcome;

class CTintwellDlg : public HtmlDialog {
public:
    // The window size the page asks for at start, before the DPI zoom.
    static constexpr int kWidth = 1335;
    static constexpr int kHeight = 852;

    // `view` shows the page; `pageFile` is the full path of "index.html".
    CTintwellDlg(std::unique_ptr<IHtmlView> view, HWND parent, std::wstring pageFile);
    ~CTintwellDlg() override;

    // A further request for the interface while the dialog exists: restored, shown even when
    // its page never showed it, and brought to the front.
    void bringForward();

    PresenterTAVO* presenter() noexcept { return m_presenter; }
    bool isVisible() const noexcept { return m_visible; }

protected:
    BOOL onInitDialog() override;
    BOOL preTranslateMessage(MSG* message) override;
    // Enter, IDOK: the dialog never ends by them.
    void onOK() override {}
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool showsOnStart() const override { return m_visible; }

public:
    void onBeforeNavigate(const std::wstring& url) override;
    void onDocumentComplete(const std::wstring& url) override;

private:
    // The user's "GuiSize": 1 when it is missing or not a 4-byte DWORD.
    static DWORD readGuiSize();
    // MainDialogPageMethods.cpp: the 39 methods of the external object.
    void addPageMethods();
    // The window follows the preferences' transparency and always-on-top texts; a text that is
    // not a number changes nothing.
    void applyTransparency();
    void applyAlwaysOnTop();
    // The follow-up of a successful setData, by what the name holds.
    void afterSetData(const std::wstring& name);

    // Navigates to the page; a missing page file is logged and the dialog shows itself, as the
    // page that would show it cannot load.
    void navigateToPage();
    void readSystemTexts();
    // WM_COMMAND 3252 to 3268; false for the ids left to the default handling.
    bool relayCommand(WORD id, LPARAM lParam);
    // WM_COMMAND 3264 to 3268 of the hotkeys page: the key capture and its save.
    void hotkeyCommand(WORD id, LPARAM lParam);
    // While the page captures a hotkey, the keys go to the editor and no further; true then.
    bool captureKey(const MSG& message);
    // Tells the page whether keys are being captured ("hotkey.on").
    void sendCaptureState();
    // Sends the page the notice object `name` with "value":"no value".
    void sendNotice(const wchar_t* name);
    // Tells the page that a value it sent was refused, and why, as the view models do.
    void tellRefused(const std::wstring& setting, const std::wstring& value, const std::wstring& reason);
    // Tells the page how an import or export it asked for ended: {"name":`name`,
    // "result":"done" or "failed","file":<the chosen path>}, or {"name":`name`,"result":"cancelled"}
    // for a dialog the person cancelled.
    void sendProfileFileNotice(const wchar_t* name, const ProfileFileOutcome& outcome);
    // What became of a save or delete of the profiles `names`: {"name":<name>,"result":"done"} or
    // "failed" with "reason" "no_room" (a full mode) or "not_stored" (the registry's refusal).
    void sendProfileSaveNotice(const wchar_t* name, const std::wstring& names, const SaveAnswer& answer);
    void showUi();
    void resizeUi(long long width, long long height);
    void onGuiSizeClick(const std::wstring& elementId);
    void eraseBackground(HDC dc);
    // Moves the window with the cursor while the page drags it without a presenter.
    void dragStep();

    std::wstring m_pageFile;                   // full path of "index.html"
    PresenterTAVO* m_presenter = nullptr;      // owned; made by onInitDialog
    // Texts bound to page elements.
    std::wstring m_productVersion;
    std::wstring m_modelName;                  // nothing fills it
    std::wstring m_graphicsDriver;
    std::wstring m_graphicsDriverDate;
    std::wstring m_currentResolution;          // nothing fills it
    std::wstring m_operatingSystem;
    std::wstring m_language;
    int m_guiSize = 1;                         // 0 small, 1 default, 2 large
    DWORD m_currentMode = 0;                   // the legacy colour mode the sliders act on
    int m_requestedWidth = kWidth;             // the page's size before the DPI zoom
    int m_requestedHeight = kHeight;
    bool m_visible = false;                    // the page (or the user) showed the dialog
    bool m_centreOnFirstShow = true;
    bool m_dragging = false;                   // the page drags the window without a presenter
    POINT m_lastCursor{};
    COLORREF m_background = RGB(0, 0, 0);      // set by the page (bg_colorSet)
    HICON m_icon = nullptr;
    HotkeyEditor m_hotkeyEditor;               // the hotkey being captured from the keyboard
    bool m_capturingKeys = false;              // between the page's "input_on" and "input_off"
};

} // namespace VMK
