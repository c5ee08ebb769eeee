// The desktop window manager's API: composition, the extended frame bounds and live
// thumbnails, recorded by the machine (sim::Thumbnails).
#include <dwmapi.h>

#include <sim/Appearance.h>
#include <sim/SystemProfile.h>
#include <sim/Thumbnails.h>

namespace {

sim::Thumbnails& thumbnails()
{
    return sim::Machine::current().component<sim::Thumbnails>();
}

// A window is top-level when its root ancestor is itself.
bool isTopLevelWindow(HWND window)
{
    return window && IsWindow(window) && GetAncestor(window, GA_ROOT) == window;
}

HTHUMBNAIL toHandle(uint64_t id)
{
    // A thumbnail handle is the registry's id cast to a pointer, and toId reverses the cast, so a
    // handle maps back to its record.
    return reinterpret_cast<HTHUMBNAIL>(static_cast<uintptr_t>(id));
}

uint64_t toId(HTHUMBNAIL thumbnail)
{
    return reinterpret_cast<uintptr_t>(thumbnail);
}

sim::Rect toRect(const RECT& rect)
{
    return sim::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

HRESULT WINAPI DwmRegisterThumbnail(HWND destination, HWND source, PHTHUMBNAIL thumbnail)
{
    if (!thumbnail)
        return E_INVALIDARG;
    *thumbnail = nullptr;
    DWORD owner = 0;
    // The out-parameter was nulled first, so every later failure leaves the caller with a null
    // handle.
    if (!isTopLevelWindow(destination) || !isTopLevelWindow(source) || destination == source)
        return E_INVALIDARG;
    GetWindowThreadProcessId(destination, &owner);
    // The destination window must belong to the calling process.
    if (owner != GetCurrentProcessId())
        return E_INVALIDARG;
    // A nonzero failure configured on the machine is returned as the HRESULT and nothing is
    // registered.
    if (const int32_t failure = thumbnails().registrationFailure())
        return failure;
    // Windows are recorded by their handle's value cut to 32 bits, the same form the simulated
    // desktop uses.
    const auto value = [](HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); };
    *thumbnail = toHandle(thumbnails().add(value(destination), value(source)));
    return S_OK;
}

HRESULT WINAPI DwmUnregisterThumbnail(HTHUMBNAIL thumbnail)
{
    // An id the registry does not hold, a null handle included, gives E_INVALIDARG.
    return thumbnails().remove(toId(thumbnail)) ? S_OK : E_INVALIDARG;
}

HRESULT WINAPI DwmUpdateThumbnailProperties(HTHUMBNAIL thumbnail, const DWM_THUMBNAIL_PROPERTIES* properties)
{
    if (!properties)
        return E_INVALIDARG;
    // Only the fields whose DWM_TNP flag is set change; an unknown thumbnail leaves nothing
    // changed and gives E_INVALIDARG.
    const bool found = thumbnails().update(toId(thumbnail), [&](sim::Thumbnail& record) {
        if (properties->dwFlags & DWM_TNP_RECTDESTINATION)
            record.destinationRect = toRect(properties->rcDestination);
        if (properties->dwFlags & DWM_TNP_RECTSOURCE)
            record.sourceRect = toRect(properties->rcSource);
        if (properties->dwFlags & DWM_TNP_OPACITY)
            record.opacity = properties->opacity;
        if (properties->dwFlags & DWM_TNP_VISIBLE)
            record.visible = properties->fVisible != FALSE;
        if (properties->dwFlags & DWM_TNP_SOURCECLIENTAREAONLY)
            record.sourceClientAreaOnly = properties->fSourceClientAreaOnly != FALSE;
    });
    return found ? S_OK : E_INVALIDARG;
}

HRESULT WINAPI DwmIsCompositionEnabled(BOOL* enabled)
{
    if (!enabled)
        return E_INVALIDARG;
    sim::Machine& machine = sim::Machine::current();
    const auto& windows = machine.component<sim::SystemProfile>().windows();
    // From Windows 8 on composition cannot be turned off.
    const bool eightOrLater = windows.major > 6 || (windows.major == 6 && windows.minor >= 2);
    *enabled = eightOrLater || machine.component<sim::Appearance>().compositionSwitch() ? TRUE : FALSE;
    return S_OK;
}

HRESULT WINAPI DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value, DWORD size)
{
    if (!IsWindow(window))
        return E_HANDLE;
    // Only DWMWA_EXTENDED_FRAME_BOUNDS is answered, with a RECT-sized buffer, and its value is the
    // window rectangle.
    if (attribute != DWMWA_EXTENDED_FRAME_BOUNDS || !value || size != sizeof(RECT))
        return E_INVALIDARG;
    return GetWindowRect(window, static_cast<RECT*>(value)) ? S_OK : E_FAIL;
}
