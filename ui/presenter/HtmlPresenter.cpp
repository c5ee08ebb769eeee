/*
 * Extends the presenter with the page's zoom, dragging the window by the page, the tray-corner
 * placement and the relay of page broadcasts. getData, setData and call first answer the members
 * that need the zoom helper or this window, then pass the rest to Presenter. A drag starts with
 * the page's "dragmove" call, which captures the mouse; handleWindowMessage then moves the window
 * by each cursor step until the button is released, and re-zooms. DPI and display events from the
 * product are posted to the dialog as a private message, so the re-zoom runs where the window
 * lives. The zoom helper is owned and deleted with the presenter.
 */
#include "HtmlPresenter.h"

#include "CurrentProduct.h"
#include "MemberName.h"
#include "PageWindowBounds.h"
#include "IZoomHelper.h"
#include "JSJob.h"

#include "viewmodels/JsonHelper.h"

#include <DataEventArgs.h>
#include <SystemEventId.h>
#include <WebLink.h>
#include <WmNotificationArgs.h>

#include <cstdio>
#include <cstdlib>
#include <list>

namespace VMK {
namespace {

// The page's zoom range in percent, reported by getData "zoom" and enforced by setData "zoom";
// zoom_in and zoom_out stay inside it through their own thresholds.
constexpr int kMinimumZoom = 20;
constexpr int kMaximumZoom = 400;
// A drag step longer than this is a jump of the cursor, not a drag.
constexpr LONG kLargestPresenterDragStep = 9999;
// Posted to the dialog after a DPI or display change; its pre-translation re-zooms.
constexpr UINT kRezoomMessage = WM_APP + 1;

// The broadcast key split at every comma; a trailing empty piece is dropped.
std::list<std::wstring> splitBroadcast(const std::wstring& key)
{
    std::list<std::wstring> pieces;
    size_t start = 0;
    while (true) {
        // Each comma ends a piece, so "a,,b" gives "a", "" and "b"; at least one piece is always
        // pushed.
        const size_t comma = key.find(L',', start);
        if (comma == std::wstring::npos) {
            pieces.push_back(key.substr(start));
            break;
        }
        pieces.push_back(key.substr(start, comma - start));
        start = comma + 1;
    }
    // Only one trailing empty piece goes: "js_f,a," gives "js_f" and "a", while "js_f,," keeps
    // "js_f" and one "". A lone empty key keeps its single empty piece.
    if (pieces.size() > 1 && pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

} // namespace

// Unsubscribes before the view models and the owned zoom helper are deleted. Presenter's
// destructor calls deleteViewModels again, which then finds an empty map and deletes nothing.
HtmlPresenter::~HtmlPresenter()
{
    listener().unsubscribeAll();
    deleteViewModels();
    delete m_zoom;
}

void HtmlPresenter::setDropArea(int left, int top, int right, int bottom)
{
    // Without a zoom helper the scale stays 1 and the area passes unchanged; with a horizontal
    // scale of 1.25, a page left of 101 becomes 126 (126.25 truncated).
    double x = 1.0;
    double y = 1.0;
    if (m_zoom)
        m_zoom->getScale(x, y);
    Presenter::setDropArea(static_cast<int>(left * x), static_cast<int>(top * y), static_cast<int>(right * x),
                           static_cast<int>(bottom * y));
}

bool HtmlPresenter::getData(std::wstring member, std::wstring& out)
{
    // The DPI as a percent of 96: 144 DPI reads 150 and 120 reads 125; 0 without a zoom helper.
    if (isMember(member, L"dpi")) {
        JsonHelper json(L"this.dpi");
        json.addInt(L"value", m_zoom ? m_zoom->getDpi() * 100 / 96 : 0);
        return json.toString(out);
    }
    // Unlike "dpi", "zoom" is compared case-sensitively, so "Zoom" falls through to Presenter,
    // which answers false.
    if (member == L"zoom") {
        JsonHelper json(L"this.zoom");
        if (m_zoom) {
            json.addInt(L"value", m_zoom->getZoom());
            json.addInt(L"min", kMinimumZoom);
            json.addInt(L"max", kMaximumZoom);
            json.addInt(L"supported", 1);
        } else {
            json.addInt(L"supported", 0);
        }
        return json.toString(out);
    }
    return Presenter::getData(member, out);
}

bool HtmlPresenter::setData(std::wstring member, const std::wstring& value)
{
    if (member == L"zoom") {
        // Text that is not a number reads 0, which is below the minimum and refused; "150abc"
        // reads 150.
        const long zoom = std::wcstol(value.c_str(), nullptr, 10);
        if (!m_zoom || zoom < kMinimumZoom || zoom > kMaximumZoom)
            return false;
        m_zoom->setZoom(static_cast<int>(zoom));
        return true;
    }
    return Presenter::setData(member, value);
}

bool HtmlPresenter::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    HWND dialog = window();
    if (isMember(member, L"zoom_in")) {
        // At most one step past 334 %: 334 x 1.2 lands on 400, and 335 would pass it.
        if (m_zoom && m_zoom->getZoom() * 120 < 40100)
            m_zoom->setZoom(m_zoom->getZoom() * 120 / 100);
        return true;
    }
    // Zooms to 80 % only while the result stays at 20 or above: 25 becomes 20, while 24 would give
    // 19.2 and is left as it is. Both zoom calls answer true even when nothing changes.
    if (isMember(member, L"zoom_out")) {
        if (m_zoom && m_zoom->getZoom() * 80 >= 2000)
            m_zoom->setZoom(m_zoom->getZoom() * 80 / 100);
        return true;
    }
    // Records the cursor and captures the mouse, so the moves and the button release reach this
    // window while the button is held; a second call during a drag changes nothing.
    if (isMember(member, L"dragmove")) {
        if (!m_dragging) {
            GetCursorPos(&m_lastCursor);
            SetCapture(dialog);
            m_dragging = true;
        }
        return true;
    }
    if (isMember(member, L"tasktray_corner")) {
        moveToTaskTrayCorner();
        return true;
    }
    if (isMember(member, L"tasktray_update")) {
        // Resizes to 400 by 300 first, so the corner placement is worked out from that new size.
        SetWindowPos(dialog, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
        moveToTaskTrayCorner();
        return true;
    }
    // Accepted and ignored, so the page sees success.
    if (member == L"set_start_url")
        return true;
    if (member == L"link") {
        // Only web addresses: page text must not start programs or open files.
        OpenWebLink(arguments);
        return true;
    }
    // With a zoom helper the size goes through moveWindow to be scaled by the zoom; without one,
    // Presenter's resize sets the unscaled size. Numbers the text lacks stay 0, which
    // pageWindowSize keeps as 0.
    if (m_zoom && isMember(member, L"resize")) {
        unsigned width = 0;
        unsigned height = 0;
        std::swscanf(arguments.c_str(), L"%u,%u", &width, &height);
        const SIZE size = pageWindowSize(width, height);
        m_zoom->moveWindow(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        return true;
    }
    if (m_zoom && isMember(member, L"set_pos")) {
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        std::swscanf(arguments.c_str(), L"%d,%d,%u,%u", &x, &y, &width, &height);
        // A size of 0,0 is not handled here; it falls through to Presenter's set_pos, which moves
        // the window and keeps its size.
        if (width != 0 || height != 0) {
            const SIZE size = pageWindowSize(width, height);
            const POINT place = pageWindowPlace(x, y, size);
            m_zoom->moveWindow(nullptr, place.x, place.y, size.cx, size.cy, SWP_NOZORDER);
            return true;
        }
    }
    return Presenter::call(member, arguments, out);
}

// Puts the window's bottom-right corner on that of the primary monitor's work area (the monitor
// containing point 0,0). If either query fails, the window stays where it is and no re-zoom
// happens.
void HtmlPresenter::moveToTaskTrayCorner()
{
    HWND dialog = window();
    RECT rect{};
    MONITORINFO primary{};
    primary.cbSize = sizeof(primary);
    if (!GetWindowRect(dialog, &rect) ||
        !GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary))
        return;
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    SetWindowPos(dialog, nullptr, primary.rcWork.right - width, primary.rcWork.bottom - height, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    // Re-zooms after the move, because the new place may lie on a monitor with another DPI.
    rezoom();
}

void HtmlPresenter::rezoom()
{
    if (m_zoom)
        m_zoom->onDpiChanged(0);
}

// Answers 1 for a drag step and for a re-zoom done with a helper, and 0 for everything else.
int HtmlPresenter::handleWindowMessage(HWND, UINT message, WPARAM, LPARAM)
{
    HWND dialog = window();
    switch (message) {
    case WM_MOUSEMOVE: {
        if (!m_dragging)
            return 0;
        POINT cursor{};
        GetCursorPos(&cursor);
        // A move event without cursor motion still answers 1 but moves nothing.
        if (cursor.x == m_lastCursor.x && cursor.y == m_lastCursor.y)
            return 1;
        const LONG dx = cursor.x - m_lastCursor.x;
        const LONG dy = cursor.y - m_lastCursor.y;
        // A step of more than 9999 pixels on either axis is not applied, but the cursor is still
        // recorded, so the next step is measured from the new place.
        if (std::labs(dx) <= kLargestPresenterDragStep && std::labs(dy) <= kLargestPresenterDragStep) {
            RECT rect{};
            GetWindowRect(dialog, &rect);
            SetWindowPos(dialog, nullptr, rect.left + dx, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        m_lastCursor = cursor;
        return 1;
    }
    case WM_LBUTTONUP:
        // The release ends the drag: it frees the capture and re-zooms, since the window may now
        // sit on another monitor.
        if (m_dragging) {
            m_dragging = false;
            ReleaseCapture();
            rezoom();
        }
        return 0;
    case WM_EXITSIZEMOVE:
        rezoom();
        return 0;
    // Both the system's DPI notice and the message posted by onSystemEvent re-zoom; without a
    // helper they answer 0.
    case WM_DPICHANGED:
    case kRezoomMessage:
        if (!m_zoom)
            return 0;
        rezoom();
        return 1;
    default:
        return 0;
    }
}

void HtmlPresenter::setZoomHelper(IZoomHelper* helper)
{
    // Setting the same helper again keeps it instead of deleting it.
    if (helper != m_zoom)
        delete m_zoom;
    m_zoom = helper;
    // The subscriptions are made once per presenter, on the first call, even when that call passes
    // a null helper.
    if (m_followsDisplays)
        return;
    IProduct* product = currentProduct();
    listener().subscribe(product, kDpiChanged, static_cast<ISystemEvent*>(this));
    listener().subscribe(product, kDisplayChanged, static_cast<ISystemEvent*>(this));
    m_followsDisplays = true;
}

void HtmlPresenter::onDataEvent(int id, DataEventArgs* args)
{
    // A broadcast key "js_show,a,b" posts a job that calls the page function "js_show" with "a"
    // and "b". Because splitBroadcast always yields at least one piece, front is never taken from
    // an empty list. Every other event goes to Presenter.
    if (id == kBroadcastPublisher && args && args->key.rfind(L"js_", 0) == 0) {
        std::list<std::wstring> pieces = splitBroadcast(args->key);
        std::wstring function = pieces.front();
        pieces.pop_front();
        std::shared_ptr<IVMKJob> job = std::make_shared<JSJob>(getGui(), function, std::move(pieces));
        postJob(&job, nullptr);
        return;
    }
    Presenter::onDataEvent(id, args);
}

void HtmlPresenter::onSystemEvent(int id, SystemEventArgs* args)
{
    // The event is only posted here, so the re-zoom happens when the dialog processes
    // kRezoomMessage. A DPI event carries its wParam and lParam when its arguments are
    // WmNotificationArgs, and zeros otherwise. Other ids are ignored.
    if (id == kDpiChanged) {
        auto* message = dynamic_cast<WmNotificationArgs*>(args);
        PostMessageW(window(), kRezoomMessage, message ? message->wParam : 0, message ? message->lParam : 0);
    } else if (id == kDisplayChanged) {
        PostMessageW(window(), kRezoomMessage, 0, 0);
    }
}

} // namespace VMK
