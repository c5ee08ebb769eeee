#pragma once
// The zoom of one HTML dialog: its window size follows the DPI of the monitor it is on and the
// zoom its page chose, and the page's optical zoom follows both, for a page designed for 96 DPI.
// Runs on the dialog's thread.
#include <presenter/IZoomHelper.h>

namespace VMK {

class IGui;

class HtmlDlgZoom : public IZoomHelper {
public:
    HtmlDlgZoom(IGui* gui, int pageZoom, int effectiveZoom);

    // Takes the window's size as the unscaled size and the DPI at its centre.
    void init(HWND window);

    int setDpiZoom(int percent) override;
    // The effective DPI of the window's monitor; without Shcore's GetDpiForMonitor that of the
    // window's device context; 0 without one.
    int getDpi() override;
    bool moveWindow(HWND insertAfter, int x, int y, int width, int height, UINT flags) override;
    bool scaleSize(int& width, int& height) override;
    // Re-reads the DPI, re-zooms and tells the page the new DPI percent ("dpi_changed").
    void onDpiChanged(int unused) override;
    int getZoom() override { return m_pageZoom; }
    int setZoom(int percent) override;
    void getScale(double& x, double& y) override;

private:
    // Asks the page for the optical zoom the DPI and page zoom call for and sizes the window.
    void rezoom();

    IGui* m_gui;              // the dialog, not owned
    int m_appliedZoom = 0;    // the last zoom computation's result
    int m_dpiZoom = 0;        // the monitor's DPI as a percent of 96
    int m_browserBase = 0;    // the page's optical zoom when first asked; 0 until a page answered
    int m_pageZoom;           // the zoom the page chose, 20 to 400
    int m_effectiveZoom;      // the zoom the window size follows
    int m_baseWidth = 0;      // the unscaled window size
    int m_baseHeight = 0;
    double m_scaleX = 1.0;    // scaled / unscaled size of the last moveWindow
    double m_scaleY = 1.0;
};

} // namespace VMK
