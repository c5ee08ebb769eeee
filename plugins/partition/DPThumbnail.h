#pragma once
// The live picture of the dragged window beside the send-to panel, through a thumbnail of the
// Desktop Window Manager (feature bit 0x400). One thumbnail window for the process, made on the
// plug-in's window thread with the panel window and kept until the process ends.
//
// Threads: the plug-in's window thread alone.
#include <windows.h>

#include <dwmapi.h>

namespace VMK {

// A source window pictured in a destination window.
class DwmThumbnail {
public:
    DwmThumbnail() = default;
    virtual ~DwmThumbnail();
    DwmThumbnail(const DwmThumbnail&) = delete;
    DwmThumbnail& operator=(const DwmThumbnail&) = delete;

    void setDestination(HWND destination) { m_destination = destination; }
    HWND destination() const { return m_destination; }
    // Pictures the source in the rectangle (destination client coordinates): the same source
    // only gets the properties again (0); the destination itself is never pictured (1);
    // otherwise the registration's result, which a failure leaves without a thumbnail.
    HRESULT update(HWND source, const RECT& rect);
    void unregister();

private:
    HRESULT setProperties();

    HWND m_destination = nullptr;
    HWND m_source = nullptr;
    HTHUMBNAIL m_thumbnail = nullptr;
    RECT m_rect{};
    BYTE m_opacity = 255;
};

class DPThumbnail {
public:
    static constexpr const wchar_t* kClassName = L"VMK_DPThumbnail_Class";

    // The process's, once created; null before.
    static DPThumbnail* process();
    // Makes the process's thumbnail and its window on first call (later calls give it back, with
    // a new window when the thread that made the last one ended).
    static DPThumbnail* create();

    virtual ~DPThumbnail();
    HWND window() const { return m_thumbnail.destination(); }
    DwmThumbnail& thumbnail() { return m_thumbnail; }

private:
    DPThumbnail() = default;
    DwmThumbnail m_thumbnail;
};

} // namespace VMK
