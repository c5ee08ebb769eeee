// The send-to panel's windows and pictures: the message window and the layered panel window on
// the plug-in's window thread, the miniatures' pictures and the panel's layered picture.
#include "SendToPanel.h"

#include "DPThumbnail.h"
#include "IDPCustimization.h"
#include "IDesktopPartition.h"
#include "MenuIcons.h"
#include "PartitionJob.h"
#include "PartitionWindowClass.h"
#include "SolidFill.h"
#include "ZoneGeometry.h"

#include <DisplayInfo.h>
#include <IDisplay.h>
#include <LayeredPicture.h>
#include <PartitionServices.h>

#include <map>
#include <set>

namespace VMK {
namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

constexpr const wchar_t* kClassName = L"20273661-80A6-4671-8779-09043E2AE923";
constexpr const wchar_t* kPanelTitle = L"vmk_SendTo_Panel_Window";
constexpr const wchar_t* kCellPicture = L"deskpart_popup_off.bmp";
constexpr UINT kIgnoredMessage = WM_APP + 1001;
constexpr int kWindowsWaitMs = 1000;
constexpr ARGB kHighlightColour = 0xC0B1B1B1;
constexpr ARGB kNameColour = 0xFF141414;
constexpr REAL kNamePoints = 12;
constexpr REAL kLineWidth = 3;
constexpr REAL kLineDashOffset = 5;
constexpr int kThumbnailRightOfContent = 60;
constexpr int kLayoutHidden = 10;
constexpr unsigned kSoftLines = 0x2000;
constexpr unsigned kSolidLines = 0x8000;

// Which panel each window serves, and which panels still live.
struct Registry {
    std::recursive_mutex lock;
    // Guards `panels` alone and is taken last, so a window-thread job can tell a live panel from
    // one gone while its caller holds the panel's own lock.
    std::mutex panelsLock;
    std::set<SendToPanel*> panels;
    std::map<HWND, SendToPanel*> windows;
};

Registry& registry()
{
    // Outlives the process's statics: windows may still be told of their end at exit.
    static Registry* made = new Registry;
    return *made;
}

bool isLive(SendToPanel* panel)
{
    Registry& known = registry();
    std::lock_guard<std::mutex> lock(known.panelsLock);
    return known.panels.count(panel) != 0;
}

LRESULT CALLBACK panelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Registry& known = registry();
    std::lock_guard<std::recursive_mutex> lock(known.lock);
    const auto panel = known.windows.find(window);
    if (panel == known.windows.end())
        return DefWindowProcW(window, message, wParam, lParam);
    return panel->second->handleWindowMessage(window, message, wParam, lParam);
}

bool registerPanelClass()
{
    static const bool registered = [] {
        PartitionClassLook look;
        look.cursor = LoadCursorW(nullptr, IDC_ARROW);
        look.background = systemColourBackground(COLOR_WINDOW);
        return registerPartitionClass(GetModuleHandleW(nullptr), kClassName, panelProcedure, look);
    }();
    return registered;
}

// Premultiplied, as the layered window takes its pixels: drawing one picture into another and
// handing the panel's to the window then need no conversion of every pixel.
std::shared_ptr<GpBitmap> newPicture(LONG width, LONG height)
{
    GpBitmap* bitmap = nullptr;
    if (width <= 0 || height <= 0 ||
        GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &bitmap) != Ok)
        return nullptr;
    return std::shared_ptr<GpBitmap>(bitmap, [](GpBitmap* made) { GdipDisposeImage(made); });
}

void drawPictureFile(GpGraphics* graphics, const wchar_t* fileName, INT width, INT height)
{
    GpBitmap* picture = nullptr;
    if (GdipCreateBitmapFromFile(ImagePath(fileName).c_str(), &picture) != Ok)
        return; // no picture: the zone lines are still drawn
    GdipDrawImageRectI(graphics, picture, 0, 0, width, height);
    GdipDisposeImage(picture);
}

void drawName(GpGraphics* graphics, const std::wstring& name, INT width, INT height)
{
    GpFontFamily* family = nullptr;
    if (GdipCreateFontFamilyFromName(L"Arial", nullptr, &family) != Ok &&
        GdipGetGenericFontFamilySansSerif(&family) != Ok)
        return;
    GpFont* font = nullptr;
    GpStringFormat* format = nullptr;
    GpSolidFill* brush = nullptr;
    if (GdipCreateFont(family, kNamePoints, FontStyleRegular, UnitPoint, &font) == Ok &&
        GdipCreateStringFormat(0, 0, &format) == Ok && GdipCreateSolidFill(kNameColour, &brush) == Ok) {
        GdipSetStringFormatAlign(format, StringAlignmentCenter);
        const RectF box(0, static_cast<REAL>(height / 2 - 10), static_cast<REAL>(width),
                        static_cast<REAL>(height / 2 + 10));
        GdipDrawString(graphics, name.c_str(), -1, font, &box, format, brush);
    }
    if (brush != nullptr)
        GdipDeleteBrush(brush);
    if (format != nullptr)
        GdipDeleteStringFormat(format);
    if (font != nullptr)
        GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
}

// Each zone's bottom and right edges, dashed, unless the edge lies on the content's.
void drawZoneLines(GpGraphics* graphics, const std::vector<RECT>& zones, const RECT& content, BYTE alpha)
{
    GpPen* pen = nullptr;
    if (GdipCreatePen1((static_cast<ARGB>(alpha) << 24) | 0x00FFFFFF, kLineWidth, UnitPixel, &pen) != Ok)
        return;
    GdipSetPenDashStyle(pen, DashStyleDash);
    GdipSetPenDashOffset(pen, kLineDashOffset);
    GdipSetPenDashCap197819(pen, DashCapFlat);
    for (const RECT& zone : zones) {
        if (content.bottom - zone.bottom > 1)
            GdipDrawLineI(graphics, pen, zone.left, zone.bottom, zone.right, zone.bottom);
        if (content.right - zone.right >= 2)
            GdipDrawLineI(graphics, pen, zone.right, zone.top, zone.right, zone.bottom);
    }
    GdipDeletePen(pen);
}

void showThumbnailWindow(bool on)
{
    if (DPThumbnail* thumbnail = DPThumbnail::process())
        ShowWindow(thumbnail->window(), on ? SW_SHOW : SW_HIDE);
}

} // namespace

void presentPanelPicture(HWND panel, POINT at, SIZE size, GpBitmap* picture, int alpha)
{
    if (panel != nullptr && picture != nullptr)
        ShowLayeredPicture(panel, picture, at, size, static_cast<BYTE>(alpha));
}

void registerPanel(SendToPanel* panel)
{
    Registry& known = registry();
    std::lock_guard<std::mutex> lock(known.panelsLock);
    known.panels.insert(panel);
}

SendToPanel::~SendToPanel()
{
    std::vector<HWND> windows;
    {
        Registry& known = registry();
        std::lock_guard<std::recursive_mutex> lock(known.lock);
        {
            std::lock_guard<std::mutex> panelsLock(known.panelsLock);
            known.panels.erase(this);
        }
        for (auto it = known.windows.begin(); it != known.windows.end();) {
            if (it->second == this) {
                windows.push_back(it->first);
                it = known.windows.erase(it);
            } else {
                ++it;
            }
        }
    }
    // They end on their own thread.
    for (HWND window : windows)
        PostMessageW(window, WM_CLOSE, 0, 0);
}

void SendToPanel::ensureWindows()
{
    if (m_partition == nullptr)
        return;
    SendToPanel* panel = this;
    callOnWindowThread(
        m_partition,
        [panel] {
            Registry& known = registry();
            std::lock_guard<std::recursive_mutex> lock(known.lock);
            if (!isLive(panel) || !registerPanelClass())
                return; // a panel gone while the job waited
            HWND message = panel->m_messageWindow;
            if (message == nullptr || !IsWindow(message)) {
                message = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
                if (message == nullptr)
                    return;
                known.windows[message] = panel;
                panel->m_messageWindow = message;
            }
            SendMessageW(message, kCreatePanelMessage, 0, 0);
        },
        kWindowsWaitMs);
}

void SendToPanel::createPanelWindow()
{
    const HWND made = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName,
                                      kPanelTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                                      nullptr);
    if (made == nullptr)
        return;
    registry().windows[made] = this;
    m_panelWindow = made;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        presentPanelPicture(made, m_position, m_size, composePicture().get(), panelAlpha());
    }
    if (flags() & panel_flags::kThumbnail)
        DPThumbnail::create();
}

LRESULT SendToPanel::handleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kCreatePanelMessage: {
        const HWND panel = m_panelWindow;
        if (panel == nullptr || !IsWindow(panel))
            createPanelWindow();
        return 1;
    }
    case kIgnoredMessage:
        return 0;
    case WM_COMMAND:
        m_visible = false;
        ShowWindow(m_panelWindow, SW_HIDE);
        if (flags() & panel_flags::kThumbnail)
            showThumbnailWindow(false);
        return SendMessageW(DPPluginWindow, WM_COMMAND, wParam, lParam);
    case WM_SHOWWINDOW:
        if (wParam)
            SetFocus(window);
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window, &paint);
        const std::shared_ptr<GpBitmap> picture = composePicture();
        GpGraphics* graphics = nullptr;
        if (picture && GdipCreateFromHDC(dc, &graphics) == Ok) {
            GdipDrawImageI(graphics, picture.get(), 0, 0);
            GdipDeleteGraphics(graphics);
        }
        EndPaint(window, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::shared_ptr<GpBitmap> SendToPanel::composePicture()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::shared_ptr<GpBitmap> canvas = newPicture(m_size.cx, m_size.cy);
    GpGraphics* graphics = nullptr;
    if (!canvas || GdipGetImageGraphicsContext(canvas.get(), &graphics) != Ok)
        return nullptr;
    const unsigned panelFlags = flags();
    for (const auto& [screen, slot] : m_slots) {
        const auto miniature = m_miniatures.find(screen);
        if (miniature == m_miniatures.end() ||
            ((panelFlags & panel_flags::kOwnMakerOnly) && slot.layout == kLayoutHidden))
            continue;
        const RECT& r = slot.rect;
        if (!miniature->second.image) {
            const int inset = miniatureInset();
            drawMiniature(screen, SIZE{rectWidth(r), rectHeight(r)},
                          RECT{inset, inset, rectWidth(r) - inset, rectHeight(r) - inset}, miniature->second);
            if (!miniature->second.image)
                continue;
        }
        GdipDrawImageRectI(graphics, miniature->second.image.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    if (m_targeting.highlightShown()) {
        const RECT& h = m_targeting.highlight();
        // A highlight turned inside out is not drawn.
        if (h.right >= h.left && h.bottom >= h.top)
            fillSolid(graphics, kHighlightColour, static_cast<REAL>(h.left), static_cast<REAL>(h.top),
                      static_cast<REAL>(h.right - h.left), static_cast<REAL>(h.bottom - h.top));
    }
    GdipDeleteGraphics(graphics);
    return canvas;
}

void SendToPanel::drawMiniature(int screen, SIZE slot, const RECT& content, DPMiniature& miniature)
{
    miniature.image = newPicture(slot.cx, slot.cy);
    if (!miniature.image)
        return;
    if (m_custom != nullptr) {
        DPCell cell;
        cell.monitor = screen;
        cell.image = miniature.image.get();
        cell.zones = miniature.zones;
        m_custom->drawCell(cell);
    }
    GpGraphics* graphics = nullptr;
    if (GdipGetImageGraphicsContext(miniature.image.get(), &graphics) != Ok)
        return;
    if (m_custom == nullptr) {
        drawPictureFile(graphics, kCellPicture, slot.cx, slot.cy);
        DisplayInfo record;
        if (m_displays != nullptr && m_displays->getScreenInfo(screen, record))
            drawName(graphics, record.monitorName, slot.cx, slot.cy);
    }
    const unsigned own = m_partition->getFeatureFlags(screen);
    const BYTE alpha = (own & kSoftLines) ? 235 : (own & kSolidLines) ? 255 : 235;
    drawZoneLines(graphics, miniature.zones, content, alpha);
    GdipDeleteGraphics(graphics);
}

void SendToPanel::onPanelWindow(std::function<void(HWND)> call)
{
    SendToPanel* owner = this;
    // The panel window is looked up when the job runs: the job that makes it may still be queued
    // ahead of this one (the maker gives up waiting for it on a slow machine), and runs first.
    callOnWindowThread(m_partition, [owner, call = std::move(call)] {
        HWND panel = nullptr;
        {
            Registry& known = registry();
            std::lock_guard<std::mutex> lock(known.panelsLock);
            if (known.panels.count(owner) != 0)
                panel = owner->m_panelWindow;
        }
        if (panel != nullptr && IsWindow(panel))
            call(panel);
    });
}

void SendToPanel::placeTopmost(POINT at)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_position = at;
    const SIZE size = m_size;
    onPanelWindow([at, size](HWND panel) {
        SetWindowPos(panel, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
    });
}

void SendToPanel::refresh()
{
    redraw(panelAlpha());
}

void SendToPanel::redraw(int alpha)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A panel never shown has no picture to keep current: its window, once made, draws the
    // picture of that moment under this lock.
    if (m_panelWindow.load() == nullptr)
        return;
    std::shared_ptr<GpBitmap> picture = composePicture();
    const POINT at = m_position;
    const SIZE size = m_size;
    onPanelWindow(
        [at, size, picture, alpha](HWND panel) { presentPanelPicture(panel, at, size, picture.get(), alpha); });
}

void SendToPanel::show()
{
    showOrHide(true);
}

void SendToPanel::hide()
{
    showOrHide(false);
}

void SendToPanel::showOrHide(bool on)
{
    m_visible = on;
    if (on)
        refresh();
    const bool thumbnail = (flags() & panel_flags::kThumbnail) != 0;
    onPanelWindow([on, thumbnail](HWND panel) {
        ShowWindow(panel, on ? SW_SHOWNOACTIVATE : SW_HIDE);
        if (thumbnail)
            showThumbnailWindow(on);
    });
}

void SendToPanel::positionThumbnail()
{
    if (!(flags() & panel_flags::kThumbnail))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const auto slot = m_slots.find(1);
    if (slot == m_slots.end())
        return;
    const int inset = miniatureInset();
    const RECT& r = slot->second.rect;
    const RECT place{m_position.x + inset + kThumbnailRightOfContent, m_position.y + inset,
                     r.right - r.left - 2 * inset, r.bottom - r.top - 2 * inset};
    const HWND dragged = m_window;
    onPanelWindow([place, dragged](HWND panel) {
        DPThumbnail* thumbnail = DPThumbnail::process();
        if (thumbnail == nullptr)
            return;
        // Just behind the panel: x, y, then the content's width and height.
        SetWindowPos(thumbnail->window(), panel, place.left, place.top, place.right, place.bottom, SWP_NOACTIVATE);
        RECT client{};
        if (IsWindow(dragged) && GetClientRect(thumbnail->window(), &client))
            thumbnail->thumbnail().update(dragged, client);
    });
}

} // namespace VMK
