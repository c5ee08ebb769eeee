#pragma once
// A dialog's zoom: its window size follows the monitor's DPI and the zoom the page chose, and
// the page's optical zoom follows both. Called on the dialog's thread.
#include <windows.h>

namespace VMK {

class IZoomHelper {
public:
    virtual ~IZoomHelper() = default;
    // Takes a new DPI zoom in percent (0 keeps it) and re-zooms when needed; answers the applied zoom.
    virtual int setDpiZoom(int percent) = 0;
    virtual int getDpi() = 0;
    // Places the dialog window with its size scaled by the zoom.
    virtual bool moveWindow(HWND insertAfter, int x, int y, int width, int height, UINT flags) = 0;
    virtual bool scaleSize(int& width, int& height) = 0;
    // Re-reads the DPI, re-zooms and tells the page.
    virtual void onDpiChanged(int unused) = 0;
    // The page's zoom in percent (20 to 400).
    virtual int getZoom() = 0;
    virtual int setZoom(int percent) = 0;
    // Scaled size divided by unscaled size of the last moveWindow.
    virtual void getScale(double& x, double& y) = 0;
};

} // namespace VMK
