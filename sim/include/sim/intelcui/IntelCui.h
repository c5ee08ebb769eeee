#pragma once
// The Intel graphics driver's Common User Interface server of the machine (the COM class
// "IgfxExt.CUIExternal"), present when the description has an <intel-cui> section. It reports the
// monitors shown on every source of an Intel adapter (vendor 8086 or 8088) under ids of its own
// and hands out their EDID blocks by the EDID record's GUID.
//
// Answers are HRESULT values: 0 succeeds, 1 (S_FALSE) says there is nothing at that index,
// negative values fail. Tests make a monitor's EDID read fail and count the calls.
//
// Thread-safe: the state is kept under one lock.
#include "sim/Machine.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace sim {

using CuiGuid = std::array<std::uint8_t, 16>;

class IntelCui : public Component {
public:
    static constexpr std::int32_t kOk = 0;
    static constexpr std::int32_t kNoMore = 1;
    static constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);
    static constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057u);
    static constexpr std::int32_t kNotImplemented = static_cast<std::int32_t>(0x80004001u);
    static constexpr const wchar_t* kProgId = L"IgfxExt.CUIExternal";
    // The class id the server is registered under.
    static const CuiGuid kClassId;
    // The device-data record of EDID blocks.
    static const CuiGuid kEdidRecord;
    static constexpr std::uint32_t kEdidRecordSize = 268;

    explicit IntelCui(Machine& machine);

    bool installed() const noexcept { return installed_; }

    // The monitor shown `index`-th (from 0) on the source `sourceName` ("\\.\DISPLAYn") of an
    // Intel adapter: its id and the server's second value.
    std::int32_t enumActiveDevices(const std::wstring& sourceName, std::uint32_t index, std::uint32_t* monitorId,
                                   std::uint32_t* second);
    // Fills the record in place; `error` is the server's out-error (0 on success).
    std::int32_t getDeviceData(const CuiGuid& guid, std::uint32_t size, std::uint8_t* record, std::uint32_t* error);

    // The id the server gives the monitor of the <displays> section.
    static std::uint32_t monitorIdOf(size_t monitorIndex) { return 0x1000u + static_cast<std::uint32_t>(monitorIndex); }
    // Reads of this monitor's EDID fail from now on (a monitor of the <displays> section).
    void failEdidOf(const std::string& monitorId);
    std::uint32_t edidReads() const;

private:
    Machine& machine_;
    bool installed_ = false;
    mutable std::mutex mutex_;
    std::set<std::string> failingEdids_;
    std::uint32_t edidReads_ = 0;
};

} // namespace sim
