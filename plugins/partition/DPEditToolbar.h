#pragma once
// The editor's floating toolbar: up to five image buttons (remove line, undo, save, exit without
// saving, erase all), their rectangles, the commands they post to the editor window of the
// toolbar's screen, the images chosen for their state and DPI, and their tooltip texts.
// The toolbar's window is layered: its picture is the background image with each button's image
// for its state drawn on it. It floats at the top-right corner of the grid window of its screen.
// Threads: one toolbar per process, made with the window manager and driven by the editor
// windows' message handling and the edit start, all on the overlays' window thread; no lock.
#include <windows.h>

#include <map>
#include <string>

namespace Gdiplus {
class GpBitmap;
}

namespace VMK {

class IDesktopPartition;
class IDPCustimization;

// The process-wide sizes every toolbar lays itself out with; the brand replaces them.
struct DPToolbarMetrics {
    int width = 214;
    int height = 40;
    int buttonSize = 30;
    int buttonTop = 9;
};

enum class DPButtonState { Off, Over, Down, Disabled };

class DPEditToolbar {
public:
    static constexpr int kButtons = 5;
    static constexpr unsigned kNoLineEditingFlag = 0x40;
    static constexpr const wchar_t* kClassName = L"DP_SC_ToolBar_Class";
    static constexpr const wchar_t* kTitle = L"DP_SC_ToolBar_Window";
    // Posted to the toolbar's window by other threads: hide it on its own thread.
    static constexpr UINT kHideMessage = WM_APP + 0x68;

    DPEditToolbar() = default;
    ~DPEditToolbar();
    DPEditToolbar(const DPEditToolbar&) = delete;
    DPEditToolbar& operator=(const DPEditToolbar&) = delete;

    static DPToolbarMetrics& metrics();
    // The process's toolbar; null until the window manager made one.
    static DPEditToolbar* current();
    // Ends the process's toolbar and frees its pictures, once its window thread has ended: the
    // program shuts GDI+ down right after the plug-ins stop, and pictures freed after that crash.
    static void release();
    // Replaces the process's toolbar (the old one's window is closed) with one for screen 0,
    // laid out for the partition's customisation.
    static DPEditToolbar& create(IDesktopPartition* partition);

    // The layered window, owned by the owner window (none when cleared first), and its tooltips.
    bool createWindow();
    HWND window() const { return m_window; }
    HWND tooltips() const { return m_tooltips; }
    void clearOwner() { m_owner = nullptr; }
    HWND owner() const { return m_owner; }
    // SW_SHOW repositions and redraws first.
    void show(int state);
    void moveToScreen(int screen);
    int hotButton() const { return m_hot; }
    // The editor's mouse left the toolbar: no button is hot any more.
    void clearHotButton();
    void redraw();
    // Lays the toolbar out for the partition's customisation.
    void setup();

    // Empties the buttons; with the brand's customisation it lays the toolbar out, otherwise
    // buttons 1 to 5 get their default rectangles. Width and height follow the metrics.
    void setup(IDPCustimization* customisation);
    void setButton(int number, const RECT& rect) { m_buttons[number] = rect; }
    // Width and height taken anew from the metrics.
    void relayout();
    bool button(int number, RECT& rect) const;
    // The first button, in number order, whose rectangle holds the point (edges included); 0 for none.
    int hitButton(POINT point) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int screen() const { return m_screen; }
    POINT position() const { return {m_x, m_y}; }

    // The command a release on the button posts; 0 for none or a button the screen's flags disable.
    static WPARAM commandOf(int button, unsigned screenFlags);
    static std::wstring backgroundImage(int dpi);
    static std::wstring buttonImage(int button, DPButtonState state, int dpi);
    // The tooltip of the button, from the language's string table where it has one.
    static std::wstring tooltipText(int button);

private:
    // The toolbar is drawn with the images made for the standard DPI.
    static constexpr int kDpi = 96;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    IDPCustimization* customisation() const;
    unsigned screenFlags() const;
    void reposition();
    void addTooltips();
    void dropImages();
    Gdiplus::GpBitmap* image(const std::wstring& fileName);
    // The image files, the brand's where it names its own.
    std::wstring backgroundFor(IDPCustimization* brand) const;
    std::wstring buttonImageFor(IDPCustimization* brand, int button, DPButtonState state) const;
    // The background with the buttons drawn on it; the caller disposes of it.
    Gdiplus::GpBitmap* compose();
    DPButtonState stateOf(int button, unsigned flags) const;
    void setHot(int button, bool pressed);

    IDesktopPartition* m_partition = nullptr; // plug-in 1; not owned
    int m_screen = 0;
    HWND m_owner = nullptr;
    HWND m_window = nullptr;
    HWND m_tooltips = nullptr;
    int m_x = 0;
    int m_y = 0;
    int m_width = metrics().width;
    int m_height = metrics().height;
    int m_showState = 0;
    bool m_pressed = false;
    int m_hot = 0;
    std::map<std::wstring, Gdiplus::GpBitmap*> m_images;
    std::map<int, RECT> m_buttons;
};

} // namespace VMK
