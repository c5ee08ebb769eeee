#include "DPThumbnail.h"

#include "PartitionWindowClass.h"

namespace VMK {
namespace {

constexpr COLORREF kBackground = RGB(0, 133, 195);

using RegisterFunction = HRESULT(WINAPI*)(HWND, HWND, PHTHUMBNAIL);
using UnregisterFunction = HRESULT(WINAPI*)(HTHUMBNAIL);
using UpdateFunction = HRESULT(WINAPI*)(HTHUMBNAIL, const DWM_THUMBNAIL_PROPERTIES*);

// Looked up where Windows has them (Vista and later); the library stays loaded for the process.
template <typename Function>
Function dwmFunction(const char* name)
{
    static const HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    return dwm != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dwm, name))) : nullptr;
}

LRESULT CALLBACK thumbnailProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

bool registerThumbnailClass()
{
    static const bool registered = [] {
        PartitionClassLook look;
        look.background = CreateSolidBrush(kBackground);
        look.ownsBackground = true;
        return registerPartitionClass(GetModuleHandleW(nullptr), DPThumbnail::kClassName, thumbnailProcedure, look);
    }();
    return registered;
}

DPThumbnail*& processThumbnail()
{
    static DPThumbnail* thumbnail = nullptr;
    return thumbnail;
}

} // namespace

DwmThumbnail::~DwmThumbnail()
{
    unregister();
}

void DwmThumbnail::unregister()
{
    if (m_thumbnail == nullptr)
        return;
    if (auto unregisterThumbnail = dwmFunction<UnregisterFunction>("DwmUnregisterThumbnail"))
        unregisterThumbnail(m_thumbnail);
    m_thumbnail = nullptr;
}

HRESULT DwmThumbnail::setProperties()
{
    auto updateProperties = dwmFunction<UpdateFunction>("DwmUpdateThumbnailProperties");
    if (updateProperties == nullptr)
        return E_NOTIMPL;
    DWM_THUMBNAIL_PROPERTIES properties{};
    properties.dwFlags = DWM_TNP_RECTDESTINATION | DWM_TNP_OPACITY | DWM_TNP_VISIBLE | DWM_TNP_SOURCECLIENTAREAONLY;
    properties.rcDestination = m_rect;
    properties.opacity = m_opacity;
    properties.fVisible = TRUE;
    properties.fSourceClientAreaOnly = FALSE; // the whole window, frame and all
    return updateProperties(m_thumbnail, &properties);
}

HRESULT DwmThumbnail::update(HWND source, const RECT& rect)
{
    m_rect = rect;
    if (source == m_destination)
        return 1;
    if (source == m_source && m_thumbnail != nullptr) {
        setProperties();
        return 0;
    }
    m_source = source;
    unregister();
    auto registerThumbnail = dwmFunction<RegisterFunction>("DwmRegisterThumbnail");
    if (registerThumbnail == nullptr)
        return E_NOTIMPL;
    HTHUMBNAIL made = nullptr;
    const HRESULT result = registerThumbnail(m_destination, source, &made);
    if (FAILED(result))
        return result;
    m_thumbnail = made;
    setProperties();
    return result;
}

DPThumbnail* DPThumbnail::process()
{
    return processThumbnail();
}

DPThumbnail* DPThumbnail::create()
{
    DPThumbnail*& thumbnail = processThumbnail();
    // The window ends with the window thread that made it; a later plug-in makes another.
    if (thumbnail != nullptr && IsWindow(thumbnail->window()))
        return thumbnail;
    if (!registerThumbnailClass())
        return nullptr;
    const HWND window = CreateWindowExW(WS_EX_LAYERED, kClassName, L"Thumbnail", WS_POPUP, 0, 0, 0, 0, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr)
        return nullptr;
    SetLayeredWindowAttributes(window, kBackground, 255, LWA_ALPHA);
    // Kept for the process.
    if (thumbnail == nullptr)
        thumbnail = new DPThumbnail;
    thumbnail->m_thumbnail.unregister();
    thumbnail->m_thumbnail.setDestination(window);
    return thumbnail;
}

DPThumbnail::~DPThumbnail()
{
    m_thumbnail.unregister();
    if (IsWindow(m_thumbnail.destination()))
        DestroyWindow(m_thumbnail.destination());
}

} // namespace VMK
