/*
 * Turns a desktop window and a peer request into fixed-size byte images and back by copying packed
 * structs whole, so the byte layout is the struct's field order in host order. The window encoder
 * fills a zeroed layout, folding visibility, show state and topmost into one flags word and
 * cutting each text to 255 UTF-16 units. Its decoder reverses this and rejects a zero handle or a
 * length past that limit. The request pair does the same for a 32-byte datagram and rejects any
 * other size or an unknown kind.
 */
#include "PeerRecords.h"

#include <sim/Text.h>

#include <bit>
#include <cstring>

namespace win32::window {
namespace {

// Records are raw struct bytes, so a big-endian host would write a different format; this check
// stops such a build.
static_assert(std::endian::native == std::endian::little, "records are written in the host's byte order");

constexpr size_t kMaxText = 255;

#pragma pack(push, 1)
// Packed so the size is the plain sum of the fields: 6×4 + 4×4 + 2×2 + 2×256×2 = 24 + 16 + 4 +
// 1024 = 1068, matching kPeerWindowRecordSize.
struct WindowRecordLayout {
    uint32_t handle;
    uint32_t processId;
    uint32_t threadId;
    uint32_t style;
    uint32_t exStyle;
    uint32_t flags; // 1 visible, 2 minimised, 4 maximised, 8 topmost
    int32_t left, top, right, bottom;
    uint16_t classLength;
    uint16_t titleLength;
    // Room for kMaxText units plus one that putText never fills; readers go by the length field,
    // not by a terminator.
    uint16_t className[kMaxText + 1];
    uint16_t title[kMaxText + 1];
};
// 4×4 + 8 + 8 = 32 bytes, matching kPeerRequestSize.
struct RequestLayout {
    uint32_t kind;
    uint32_t window;
    uint32_t message;
    uint32_t reserved;
    uint64_t wParam;
    int64_t lParam;
};
#pragma pack(pop)
static_assert(sizeof(WindowRecordLayout) == kPeerWindowRecordSize, "window record layout");
static_assert(sizeof(RequestLayout) == kPeerRequestSize, "request layout");

uint16_t putText(const std::wstring& text, uint16_t* out)
{
    const std::vector<uint8_t> bytes = sim::toUtf16le(text);
    // Half the byte count is the number of UTF-16 units; a 300-unit text is cut to 255.
    const size_t units = std::min(bytes.size() / 2, kMaxText);
    // An empty text has no buffer at all, and memcpy must not see a null pointer even for 0 bytes.
    if (units > 0)
        std::memcpy(out, bytes.data(), units * 2);
    // The caller stores this count as the record's length field.
    return static_cast<uint16_t>(units);
}

} // namespace

std::array<uint8_t, kPeerWindowRecordSize> encodeWindowRecord(const sim::DesktopWindow& window)
{
    // Value-initialised so the text units past each length go out as zeros.
    WindowRecordLayout layout{};
    layout.handle = window.handle;
    layout.processId = window.processId;
    layout.threadId = window.threadId;
    layout.style = window.style;
    layout.exStyle = window.exStyle;
    // Visible and maximised gives 1 | 4 = 5; showState holds one value, so bits 2 and 4 are never
    // both set here.
    layout.flags = (window.visible ? 1u : 0u) | (window.showState == sim::ShowState::Minimized ? 2u : 0u) |
                   (window.showState == sim::ShowState::Maximized ? 4u : 0u) | (window.topmost ? 8u : 0u);
    layout.left = window.rect.left;
    layout.top = window.rect.top;
    layout.right = window.rect.right;
    layout.bottom = window.rect.bottom;
    layout.classLength = putText(window.className, layout.className);
    layout.titleLength = putText(window.title, layout.title);
    std::array<uint8_t, kPeerWindowRecordSize> bytes;
    std::memcpy(bytes.data(), &layout, sizeof layout);
    return bytes;
}

std::optional<sim::DesktopWindow> decodeWindowRecord(const uint8_t* bytes)
{
    // Copied out rather than cast, so the buffer needs no alignment; the caller must provide
    // kPeerWindowRecordSize readable bytes.
    WindowRecordLayout layout;
    std::memcpy(&layout, bytes, sizeof layout);
    // Without the length check the text conversions below would read past the 256-unit arrays.
    if (layout.classLength > kMaxText || layout.titleLength > kMaxText || layout.handle == 0)
        return std::nullopt;
    sim::DesktopWindow window;
    window.handle = layout.handle;
    window.processId = layout.processId;
    window.threadId = layout.threadId;
    window.style = layout.style;
    window.exStyle = layout.exStyle;
    window.visible = layout.flags & 1;
    // If a record sets both bits 2 and 4, minimised wins.
    window.showState = (layout.flags & 2)   ? sim::ShowState::Minimized
                       : (layout.flags & 4) ? sim::ShowState::Maximized
                                            : sim::ShowState::Normal;
    window.topmost = layout.flags & 8;
    window.rect = sim::Rect{layout.left, layout.top, layout.right, layout.bottom};
    // The record holds one rectangle, so normalRect copies rect.
    window.normalRect = window.rect;
    window.className = sim::fromUtf16le(reinterpret_cast<const uint8_t*>(layout.className), layout.classLength * 2u);
    window.title = sim::fromUtf16le(reinterpret_cast<const uint8_t*>(layout.title), layout.titleLength * 2u);
    return window;
}

std::array<uint8_t, kPeerRequestSize> encodeRequest(const PeerRequest& request)
{
    // The reserved word is always zero on the wire.
    const RequestLayout layout{request.kind, request.window, request.message, 0, request.wParam, request.lParam};
    std::array<uint8_t, kPeerRequestSize> bytes;
    std::memcpy(bytes.data(), &layout, sizeof layout);
    return bytes;
}

std::optional<PeerRequest> decodeRequest(const uint8_t* bytes, size_t size)
{
    // The receiver reads into a buffer one byte larger, so an oversized datagram arrives as 33
    // bytes and fails here.
    if (size != kPeerRequestSize)
        return std::nullopt;
    RequestLayout layout;
    std::memcpy(&layout, bytes, sizeof layout);
    // kind is unsigned, so only the upper bound needs checking.
    if (layout.kind > PeerRequest::kForeground)
        return std::nullopt;
    return PeerRequest{layout.kind, layout.window, layout.message, layout.wParam, layout.lParam};
}

} // namespace win32::window
