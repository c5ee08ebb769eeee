// Display device contexts and their gamma ramps.
#include "DeviceContexts.h"

#include "DisplayModel.h"

#include <sim/Text.h>

#include <cstring>

namespace win32::display {
namespace {

// Resolves the driver and device strings to an attached display source and registers a context for
// it with the GDI table; a null pointer means the caller passed no string.
HDC createContext(const std::wstring* driver, const std::wstring* device)
{
    // "DISPLAY" matches in any case; with no device named, it leaves gdiName empty, which
    // gammaSource reads as the primary source.
    const bool displayDriver = driver && sim::equalsNoCase(*driver, L"DISPLAY");
    // The display is named by the device, or by the driver itself.
    const std::wstring* name = device && !device->empty() ? device : (displayDriver ? nullptr : driver);
    DeviceContext context;
    if (name) {
        const sim::DisplayState state = displays().state();
        const std::optional<size_t> source = state.findSource(*name);
        // A source that exists but is not attached to the desktop is refused like an unknown name.
        if (!source || !state.sources[*source].current.attached) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        context.gdiName = state.sources[*source].gdiName;
    } else if (!displayDriver) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return win32::gdi::addDeviceContext(std::move(context));
}

// The source whose output a context's gamma ramp goes to.
std::optional<size_t> gammaSource(HDC dc)
{
    const std::optional<DeviceContext> context = deviceContext(dc);
    // A memory device context has no display output.
    if (!context || context->kind == win32::gdi::DcKind::Memory)
        return std::nullopt;
    const sim::DisplayState state = displays().state();
    // An empty name follows whichever source is primary at the time of the call, not at creation.
    const std::optional<size_t> source =
        context->gdiName.empty() ? state.primarySource() : state.findSource(context->gdiName);
    // A source detached after the context was made gives no ramp, and both gamma calls then fail.
    if (!source || !state.sources[*source].current.attached)
        return std::nullopt;
    return source;
}

} // namespace

} // namespace win32::display

using namespace win32::display;

HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* initData)
{
    // port and initData take no part; the null pointer, not the empty text, tells createContext
    // that an argument was absent.
    const std::wstring driverText = driver ? driver : L"";
    const std::wstring deviceText = device ? device : L"";
    return createContext(driver ? &driverText : nullptr, device ? &deviceText : nullptr);
}

HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* initData)
{
    // Narrow strings are read as UTF-8, not in the active code page.
    const std::wstring driverText = driver ? sim::fromUtf8(driver) : L"";
    const std::wstring deviceText = device ? sim::fromUtf8(device) : L"";
    return createContext(driver ? &driverText : nullptr, device ? &deviceText : nullptr);
}

BOOL WINAPI DeleteDC(HDC dc)
{
    const std::optional<DeviceContext> context = deviceContext(dc);
    // Memory contexts are removed as memory ones; every other handle is removed as a display one,
    // and the GDI table decides whether it is valid.
    if (context && context->kind == win32::gdi::DcKind::Memory)
        return win32::gdi::removeDeviceContext(dc, win32::gdi::DcKind::Memory);
    return win32::gdi::removeDeviceContext(dc, win32::gdi::DcKind::Display);
}

BOOL WINAPI GetDeviceGammaRamp(HDC dc, LPVOID ramp)
{
    const std::optional<size_t> source = gammaSource(dc);
    if (!source || !ramp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const sim::GammaRamp values = displays().gammaRamp(*source);
    // The copy is the size of the whole sim::GammaRamp, so the caller's buffer must hold that many
    // bytes.
    std::memcpy(ramp, values.data(), sizeof(values));
    return TRUE;
}

BOOL WINAPI SetDeviceGammaRamp(HDC dc, LPVOID ramp)
{
    const std::optional<size_t> source = gammaSource(dc);
    if (!source || !ramp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    sim::GammaRamp values;
    std::memcpy(values.data(), ramp, sizeof(values));
    // The machine may refuse the values, and that also fails with ERROR_INVALID_PARAMETER.
    if (!displays().setGammaRamp(*source, values)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
