#pragma once
// The companion service's request and reply record: 512 bytes, little-endian. Bytes 0-3 hold
// the size (always 512), 4-7 the command, 8-11 the result (the reply's 16-bit word at 8 is 1 on
// success; a few commands answer in this field), 12-511 the command's payload. Bytes a command
// does not use stay 0. Every field is written and read byte by byte, so the layout holds on any
// host.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace VMK {

class ServiceRequest {
public:
    static constexpr size_t kSize = 512;
    static constexpr size_t kSizeOffset = 0;
    static constexpr size_t kCommandOffset = 4;
    static constexpr size_t kResultOffset = 8;
    static constexpr size_t kPayloadOffset = 12;

    // A record of size 512 for the command, its payload zero.
    explicit ServiceRequest(int command);

    int32_t size() const noexcept { return intAt(kSizeOffset); }
    int32_t command() const noexcept { return intAt(kCommandOffset); }
    // The reply's 16-bit result word.
    uint16_t resultWord() const noexcept { return wordAt(kResultOffset); }

    void setInt(size_t offset, int32_t value) noexcept;
    int32_t intAt(size_t offset) const noexcept;
    uint16_t wordAt(size_t offset) const noexcept;
    // A window handle as the 32-bit value Windows gives it.
    void setWindow(size_t offset, HWND window) noexcept;
    // The text as the machine's 8-bit text, cut at whole characters to fit the field with its
    // terminator; a null text leaves the field empty.
    void setNarrowText(size_t offset, size_t fieldSize, const wchar_t* text) noexcept;
    // The text as UTF-16LE, at most `maxUnits` code units; the bytes after it stay 0.
    void setWideText(size_t offset, size_t maxUnits, const wchar_t* text) noexcept;
    // Copies `size` bytes into the record; false, the field left zero, when they do not fit.
    bool setBytes(size_t offset, size_t fieldSize, const void* bytes, size_t size) noexcept;

    uint8_t* bytes() noexcept { return bytes_; }
    const uint8_t* bytes() const noexcept { return bytes_; }

private:
    uint8_t bytes_[kSize] = {};
};

static_assert(sizeof(ServiceRequest) == ServiceRequest::kSize, "the record crosses a pipe byte for byte");

} // namespace VMK
