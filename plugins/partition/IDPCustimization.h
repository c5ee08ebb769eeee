#pragma once
// The brand's sizes and colours of the send-to panel cells and the editor toolbar (a run-time
// cast of plug-in 1).
#include <windows.h>
// GDI+ needs the COM declarations that a lean <windows.h> leaves out.
#include <objbase.h>
#include <gdiplus.h>

#include <string>
#include <vector>

namespace VMK {

class DPEditToolbar;

// A send-to panel cell to paint: the monitor, its picture (a GDI+ bitmap of the cell's size)
// and the monitor's zones in the picture's pixels.
struct DPCell {
    int monitor = 0;
    Gdiplus::GpBitmap* image = nullptr;
    std::vector<RECT> zones;
    // Why the picture's size could not be read (Ok when it could).
    Gdiplus::Status status = Gdiplus::Ok;
};

class IDPCustimization {
public:
    virtual ~IDPCustimization() = default;
    virtual int getCellMargin() = 0;
    virtual int getCellBorder() = 0;
    virtual int getCellGap() = 0;
    // Paints the cell's picture under its zone lines; nothing without a picture.
    virtual void drawCell(DPCell& cell) = 0;
    // The constant alpha of the layered panel window.
    virtual int getPanelAlpha() = 0;
    // Toolbar buttons 1 to 5.
    virtual bool isToolbarButtonShown(int button) = 0;
    // The panel's size in pixels; false keeps the panel's own.
    virtual bool getPanelSize(int& width, int& height) = 0;
    // Lays out the editor toolbar (sizes and button rectangles); nothing without a toolbar.
    virtual void setupToolbar(int screen, DPEditToolbar* toolbar) = 0;
    // The toolbar's background image file for the DPI; false keeps the toolbar's own.
    virtual bool getToolbarImageName(int dpi, std::wstring& name) = 0;
    // The button's image files for the DPI; false keeps the toolbar's own.
    virtual bool getToolbarImages(int dpi, int button, std::wstring& off, std::wstring& over, std::wstring& down,
                                  std::wstring& disabled) = 0;
};

} // namespace VMK
