#pragma once
// Decoders of the EDID 1.x base block: manufacturer, model id, monitor name, serial number, video
// input and native mode. Byte offsets are those of the VESA EDID standard. Stateless: they need
// neither the plug-in nor the registry.
#include "IDisplayEdid.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace VMK {

// The 128-byte base block of an EDID.
using EdidBlock = std::array<BYTE, 128>;

// The mode a monitor prefers.
struct NativeMode {
    DWORD width = 0;
    DWORD height = 0;
    // Whole hertz.
    DWORD refreshRate = 0;

    bool operator==(const NativeMode&) const = default;
};

class EdidDecoder : public IDisplayEdid {
public:
    // Assumed for a monitor that names no preferred timing, or has no EDID at all.
    static constexpr NativeMode kDefaultMode{1024, 768, 60};

    // The base block of raw EDID bytes as read from the system. A missing or short EDID is no
    // EDID (nullopt): decoded as zeros it would give every such monitor the same identity.
    // Extension blocks beyond the first 128 bytes are ignored.
    static std::optional<EdidBlock> baseBlock(const BYTE* data, size_t size);

    // The three-letter PnP manufacturer code, e.g. "DEL".
    static std::wstring manufacturerCode(const EdidBlock& edid);
    // The manufacturer's trade name, or the code when it is not in the vendor table.
    static std::wstring manufacturerName(const EdidBlock& edid);
    // Manufacturer code and product code in upper-case hexadecimal, e.g. "ACR27A1"; also the PnP id.
    static std::wstring modelId(const EdidBlock& edid);
    // The monitor-name descriptor's text up to its line feed; empty when there is none.
    static std::wstring monitorName(const EdidBlock& edid);
    // The serial-number descriptor's text up to its line feed, other control and non-ASCII bytes
    // as blanks; when that is empty, bytes 12 to 15 in hexadecimal.
    static std::wstring serialNumber(const EdidBlock& edid);
    // The digital interface (low four bits of the input byte), or -1 for an analogue input.
    static int videoInput(const EdidBlock& edid);
    // The first detailed timing when the EDID marks it as preferred, else kDefaultMode.
    static NativeMode nativeMode(const EdidBlock& edid);
    // Whether the block's bytes add up to a multiple of 256, as its last byte is meant to make them.
    static bool checksumHolds(const EdidBlock& edid);

    bool getSerial(const BYTE* edid, std::wstring& serial) const override;
    bool getMonitorName(const BYTE* edid, std::wstring& name) const override;
    bool getModelId(const BYTE* edid, std::wstring& modelId) const override;
};

} // namespace VMK
