#pragma once
// The editor's floating toolbar: up to five image buttons (remove line, undo, save, exit without
// saving, erase all), their rectangles, the commands they post to the editor window of the
// toolbar's screen, the images chosen for their state and DPI, and their tooltip texts.
// Threads: one toolbar per process, driven by the editor windows' message handling on the
// overlays' window thread; no lock.
#include <windows.h>

#include <map>
#include <string>

namespace VMK {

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

    static DPToolbarMetrics& metrics();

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

    // The command a release on the button posts; 0 for none or a button the screen's flags disable.
    static WPARAM commandOf(int button, unsigned screenFlags);
    static std::wstring backgroundImage(int dpi);
    static std::wstring buttonImage(int button, DPButtonState state, int dpi);
    // The tooltip of the button, from the language's string table where it has one.
    static std::wstring tooltipText(int button);

private:
    int m_screen = 0;
    int m_width = metrics().width;
    int m_height = metrics().height;
    std::map<int, RECT> m_buttons;
};

} // namespace VMK
