#pragma once
// The presenter of an HTML dialog: adds the page's zoom (through its zoom helper), dragging the
// window by the page, the tray-corner placement, opening web links, and relays page broadcasts
// ("js_" keys) and DPI or display changes to its dialog.
#include "Presenter.h"

namespace VMK {

class HtmlPresenter : public Presenter {
public:
    HtmlPresenter() = default;
    ~HtmlPresenter() override;

    // IViewModel: getData "dpi" and "zoom", setData "zoom", then the presenter's commands.
    bool getData(std::wstring member, std::wstring& out) override;
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;

    int handleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Takes ownership (the previous helper is deleted) and follows DPI and display changes.
    void setZoomHelper(IZoomHelper* helper) override;
    IZoomHelper* getZoomHelper() override { return m_zoom; }

    // Page broadcasts: a "js_" key calls that page function with the key's further pieces.
    void onDataEvent(int id, DataEventArgs* args) override;
    // DPI change (4) and display change (1): re-zoom on the dialog's thread.
    void onSystemEvent(int id, SystemEventArgs* args) override;

    using IPresenter::call;
    using IPresenter::setData;

protected:
    // The page's rectangle scaled as the window is: left and right by the horizontal scale,
    // top and bottom by the vertical one (truncated).
    void setDropArea(int left, int top, int right, int bottom) override;

private:
    void moveToTaskTrayCorner();
    void rezoom();

    IZoomHelper* m_zoom = nullptr; // owned
    bool m_followsDisplays = false; // subscribed to DPI and display changes
    bool m_dragging = false;       // the page is dragging the window
    POINT m_lastCursor{};          // screen position of the drag's last step
};

} // namespace VMK
