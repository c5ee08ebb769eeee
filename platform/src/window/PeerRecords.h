#pragma once
// The bytes real processes of one session exchange about windows: the record of a top-level
// window that a process publishes in the session folder, and the request datagram another
// process sends to its socket. Little-endian, UTF-16LE text, fixed sizes.
#include <sim/DesktopWindow.h>

#include <array>
#include <cstdint>
#include <optional>

namespace win32::window {

constexpr size_t kPeerWindowRecordSize = 1068;
constexpr size_t kPeerRequestSize = 32;

std::array<uint8_t, kPeerWindowRecordSize> encodeWindowRecord(const sim::DesktopWindow& window);
// Empty when the bytes are not a well-formed record.
std::optional<sim::DesktopWindow> decodeWindowRecord(const uint8_t* bytes);

struct PeerRequest {
    enum Kind : uint32_t { kStop = 0, kPost = 1, kForeground = 2 };
    uint32_t kind = kPost;
    uint32_t window = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

std::array<uint8_t, kPeerRequestSize> encodeRequest(const PeerRequest& request);
std::optional<PeerRequest> decodeRequest(const uint8_t* bytes, size_t size);

} // namespace win32::window
