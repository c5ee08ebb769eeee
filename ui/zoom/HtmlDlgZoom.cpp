#include "HtmlDlgZoom.h"

#include <dialog/IGui.h>
#include <presenter/PageWindowBounds.h>

#include <ShcoreApi.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace VMK {
namespace {

// The pages are laid out for this DPI.
constexpr int kDesignDpi = 96;
// The DPI zoom below which the page's optical zoom is not reduced further.
constexpr int kSmallestDpiZoom = 125;

int dpiZoomOf(int dpi)
{
    return dpi * 100 / kDesignDpi;
}

// The monitor's effective DPI, the smaller of its two values; 0 when Shcore cannot tell.
int monitorDpi(HMONITOR monitor)
{
    const GetDpiForMonitorFunction getDpiForMonitor = ShcoreGetDpiForMonitor();
    UINT x = 0;
    UINT y = 0;
    if (!getDpiForMonitor || FAILED(getDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)))
        return 0;
    return static_cast<int>(std::min(x, y));
}

int deviceContextDpi(HWND window)
{
    const HDC dc = GetDC(window);
    if (!dc)
        return 0;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window, dc);
    return dpi;
}

// The DPI of `monitor`, or of the window's device context when Shcore cannot tell.
int dpiOf(HMONITOR monitor, HWND window)
{
    const int dpi = monitorDpi(monitor);
    return dpi != 0 ? dpi : deviceContextDpi(window);
}

int scaled(int length, int percent)
{
    return static_cast<int>(std::floor(static_cast<double>(length) * percent / 100.0 + 0.5));
}

} // namespace

HtmlDlgZoom::HtmlDlgZoom(IGui* gui, int pageZoom, int effectiveZoom)
    : m_gui(gui), m_pageZoom(pageZoom), m_effectiveZoom(effectiveZoom)
{
}

void HtmlDlgZoom::init(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    m_baseWidth = rect.right - rect.left;
    m_baseHeight = rect.bottom - rect.top;
    m_scaleX = 1.0;
    m_scaleY = 1.0;
    if (!ShcoreGetDpiForMonitor())
        LoadShcoreApi();
    const POINT centre{rect.left + m_baseWidth / 2, rect.top + m_baseHeight / 2};
    m_dpiZoom = dpiZoomOf(dpiOf(MonitorFromPoint(centre, MONITOR_DEFAULTTOPRIMARY), window));
}

int HtmlDlgZoom::getDpi()
{
    const HWND window = m_gui->getHwnd();
    return dpiOf(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), window);
}

int HtmlDlgZoom::setDpiZoom(int percent)
{
    if (percent != 0)
        m_dpiZoom = percent;
    if (m_browserBase == 0)
        m_browserBase = m_gui->setOpticalZoom(0);
    if (m_appliedZoom == m_dpiZoom)
        return m_appliedZoom;
    rezoom();
    return m_appliedZoom;
}

void HtmlDlgZoom::rezoom()
{
    const int requested = std::max(m_dpiZoom, kSmallestDpiZoom) * m_pageZoom / 100 * m_browserBase / kSmallestDpiZoom;
    const int reported = m_gui->setOpticalZoom(requested);
    // A view without a document (a DPI change while it navigates) has no zoom to report: the
    // window keeps its size rather than shrink to nothing, and the next change tries again.
    if (reported == 0)
        return;
    m_effectiveZoom = reported;
    if (m_browserBase != 0) {
        m_effectiveZoom = reported * 100 / m_browserBase;
        m_appliedZoom = (m_effectiveZoom * 100 / m_pageZoom) * (m_effectiveZoom >= kSmallestDpiZoom ? 125 : 100) /
                        m_browserBase;
    } else {
        m_appliedZoom = reported;
    }
    int width = m_baseWidth;
    int height = m_baseHeight;
    scaleSize(width, height);
    const SIZE kept = pageWindowSize(width, height);
    if (!SetWindowPos(m_gui->getHwnd(), nullptr, 0, 0, kept.cx, kept.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        OutputDebugStringW(L"fail to resize window.\n");
}

bool HtmlDlgZoom::moveWindow(HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    m_baseWidth = width;
    m_baseHeight = height;
    int scaledWidth = width;
    int scaledHeight = height;
    scaleSize(scaledWidth, scaledHeight);
    m_scaleX = width > 0 ? static_cast<double>(scaledWidth) / width : 1.0;
    m_scaleY = height > 0 ? static_cast<double>(scaledHeight) / height : 1.0;
    // Zoomed, a size the desktop holds may no longer fit it.
    const SIZE kept = pageWindowSize(scaledWidth, scaledHeight);
    return SetWindowPos(m_gui->getHwnd(), insertAfter, x, y, kept.cx, kept.cy, flags) != FALSE;
}

bool HtmlDlgZoom::scaleSize(int& width, int& height)
{
    width = scaled(width, m_effectiveZoom);
    height = scaled(height, m_effectiveZoom);
    return true;
}

void HtmlDlgZoom::onDpiChanged(int)
{
    m_dpiZoom = dpiZoomOf(getDpi());
    setDpiZoom(m_dpiZoom);
    m_gui->runJs(L"dpi_changed", {std::to_wstring(m_dpiZoom)});
}

int HtmlDlgZoom::setZoom(int percent)
{
    // The zoom divides by the page zoom: a page cannot zoom to nothing.
    if (percent > 0 && percent != m_pageZoom) {
        m_pageZoom = percent;
        rezoom();
    }
    return m_pageZoom;
}

void HtmlDlgZoom::getScale(double& x, double& y)
{
    x = m_scaleX;
    y = m_scaleY;
}

} // namespace VMK
