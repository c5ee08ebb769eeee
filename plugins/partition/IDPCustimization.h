#pragma once
// The brand's sizes and colours of the send-to panel cells and the editor toolbar (a run-time
// cast of plug-in 1).
namespace VMK {

class DPEditToolbar;

class IDPCustimization {
public:
    virtual ~IDPCustimization() = default;
    virtual int getCellMargin() = 0;
    virtual int getCellBorder() = 0;
    virtual int getCellGap() = 0;
    // The constant alpha of the layered panel window.
    virtual int getPanelAlpha() = 0;
    // Toolbar buttons 1 to 5.
    virtual bool isToolbarButtonShown(int button) = 0;
    // The panel's size in pixels; false keeps the panel's own.
    virtual bool getPanelSize(int& width, int& height) = 0;
    // Lays out the editor toolbar (sizes and button rectangles); nothing without a toolbar.
    virtual void setupToolbar(int screen, DPEditToolbar* toolbar) = 0;
};

} // namespace VMK
