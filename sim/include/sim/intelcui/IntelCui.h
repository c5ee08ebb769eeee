#pragma once
// The Intel graphics driver's Common User Interface server of the machine (the COM class
// "IgfxExt.CUIExternal"), present when the description has an <intel-cui> section. It reports the
// monitors shown on every source of an Intel adapter (vendor 8086 or 8088) under ids of its own
// and serves their device data by record GUID: EDID blocks, raw I2C to the monitor's DDC/CI side,
// MCCS lists and values, the colour-space conversion, colour values, the clone configuration,
// the display list and graphics modes, gamma ramps and 3D look-up tables.
//
// Answers are HRESULT values: 0 succeeds, 1 (S_FALSE) says there is nothing at that index,
// negative values fail, and the server's out-error says why. MCCS handles live in the machine
// root (intelcui/mccs-handles), so a handle one process opened is valid in the others until
// someone closes it.
//
// Thread-safe: the state is kept under one lock.
#include "sim/Machine.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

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
    // The server's out-errors.
    static constexpr std::uint32_t kErrorNone = 0;
    static constexpr std::uint32_t kErrorUnknownMonitor = 1;
    static constexpr std::uint32_t kErrorBadRecord = 2;
    static constexpr std::uint32_t kErrorNoDdcCi = 3;
    static constexpr std::uint32_t kErrorBadHandle = 4;
    static constexpr std::uint32_t kErrorUnsupportedCode = 5;
    static constexpr std::uint32_t kErrorRejected = 6;
    static constexpr std::uint32_t kErrorUnsupported = 7;
    // The class id the server is registered under.
    static const CuiGuid kClassId;
    // Record GUIDs.
    static const CuiGuid kEdidRecord;
    static const CuiGuid kI2cRecord;
    static const CuiGuid kMccsRecord;
    static const CuiGuid kCscRecord;
    static const CuiGuid kColorRecord;
    static const CuiGuid kCloneRecord;
    static const CuiGuid kDisplayListRecord;
    static const CuiGuid kGraphicsModesRecord;
    static const CuiGuid kViewModeRecord;
    static const CuiGuid kDualDisplayRecord;
    static const CuiGuid kSoftwareLutRecord;
    static const CuiGuid kHardwareLutRecord;
    static constexpr std::uint32_t kEdidRecordSize = 268;
    static constexpr std::uint32_t kI2cRecordSize = 156;
    static constexpr std::uint32_t kMccsRecordSize = 1112;
    static constexpr std::uint32_t kCscRecordSize = 92;
    static constexpr std::uint32_t kColorRecordSize = 56;
    static constexpr std::uint32_t kCloneRecordSize = 132;
    static constexpr std::uint32_t kDisplayListRecordSize = 1692;
    static constexpr std::uint32_t kGraphicsModesRecordSize = 19228;
    static constexpr std::uint32_t kViewModeRecordSize = 120;
    static constexpr std::uint32_t kDualDisplayRecordSize = 240;
    static constexpr std::uint32_t kGammaRampSize = 1536;
    static constexpr std::uint32_t kLutSize = 19652;
    // Clone-configuration modes.
    static constexpr std::uint32_t kModeSingle = 1;
    static constexpr std::uint32_t kModeClone = 3;
    static constexpr std::uint32_t kModeExtended = 5;

    explicit IntelCui(Machine& machine);

    bool installed() const noexcept { return installed_; }

    // The monitor shown `index`-th (from 0) on the source `sourceName` ("\\.\DISPLAYn") of an
    // Intel adapter: its id and the server's second value.
    std::int32_t enumActiveDevices(const std::wstring& sourceName, std::uint32_t index, std::uint32_t* monitorId,
                                   std::uint32_t* second);
    // Device data by GUID: fills (get) or takes (set) the record in place.
    std::int32_t getDeviceData(const CuiGuid& guid, std::uint32_t size, std::uint8_t* record, std::uint32_t* error);
    std::int32_t setDeviceData(const CuiGuid& guid, std::uint32_t size, std::uint8_t* record, std::uint32_t* error);
    // Device data with a header (the 3D look-up tables).
    std::int32_t getDeviceDataWithHeader(const CuiGuid& guid, std::uint32_t headerSize, std::uint8_t* header,
                                         std::uint32_t dataSize, std::uint8_t* data, std::uint32_t* error);
    std::int32_t setDeviceDataWithHeader(const CuiGuid& guid, std::uint32_t headerSize, std::uint8_t* header,
                                         std::uint32_t dataSize, std::uint8_t* data, std::uint32_t* error);
    // The view mode of a source named in the record.
    std::int32_t currentViewMode(const CuiGuid& guid, std::uint32_t size, std::uint8_t* record, std::uint32_t* error);
    // Turns a single-display configuration into an extended one of the two halves' monitors.
    std::int32_t activateDualDisplays(const CuiGuid& guid, std::uint32_t size, std::uint8_t* record,
                                      std::uint32_t* error);
    // The `index`-th monitor of the source: its id, 2 when the source is the primary one (else 1), 0.
    std::int32_t attachableDevices(const std::wstring& sourceName, std::uint32_t index, std::uint32_t* first,
                                   std::uint32_t* second, std::uint32_t* third);

    // MCCS: a handle per monitor, single VCP values. `width` is the value's width in bytes
    // (2, or 3 for codes whose values need more).
    std::int32_t openMccs(std::uint32_t monitorId, std::uint32_t* handle, std::uint32_t* error);
    std::int32_t closeMccs(std::uint32_t handle);
    enum class MccsField { Maximum, Type, Current };
    std::int32_t mccsValue(MccsField field, std::uint32_t handle, std::uint32_t code, std::uint32_t width,
                           std::uint32_t* value, std::uint32_t* error);
    std::int32_t setMccsValue(std::uint32_t handle, std::uint32_t code, std::uint32_t width, std::uint32_t value,
                              std::uint32_t* error);

    // Gamma ramps: three tables of 256 16-bit values (1536 bytes).
    std::int32_t gammaRamp(std::uint32_t monitorId, std::uint32_t size, std::uint8_t* ramp, std::uint32_t* error);
    std::int32_t setGammaRamp(std::uint32_t monitorId, std::uint32_t size, const std::uint8_t* ramp,
                              std::uint32_t* error);

    // The id the server gives the monitor of the <displays> section.
    static std::uint32_t monitorIdOf(size_t monitorIndex) { return 0x1000u + static_cast<std::uint32_t>(monitorIndex); }

    // For tests.
    // Reads of this monitor's EDID fail from now on (a monitor of the <displays> section).
    void failEdidOf(const std::string& monitorId);
    std::uint32_t edidReads() const;
    // Whether an MCCS handle is open, in any process of the machine.
    bool mccsHandleOpen(std::uint32_t handle) const;
    // How many MCCS handles were opened (by this process's server).
    std::uint32_t mccsOpens() const;
    // The monitor's colour-space conversion record as last set (92 bytes), if any.
    std::optional<std::vector<std::uint8_t>> cscOf(std::uint32_t monitorId) const;
    // The last 3D look-up table written to the monitor and whether it went to the hardware table.
    struct LutWrite {
        bool hardware = false;
        std::vector<std::uint8_t> data;
    };
    std::optional<LutWrite> lutOf(std::uint32_t monitorId) const;
    // The clone configuration as the server holds it (132 bytes).
    std::vector<std::uint8_t> cloneConfiguration() const;
    // Every later write of a hardware look-up table is rejected.
    void rejectHardwareLut() { rejectHardwareLut_ = true; }
    // The width the last MCCS value call (read or set) for this VCP code named, if any.
    std::optional<std::uint32_t> mccsWidth(std::uint32_t code) const;
    // How many bytes a server that trusts the counts of its requests (value-limit="trusted")
    // would have written past the end of the records it was given; the machine writes none of
    // them.
    std::uint64_t overrunBytes() const;

private:
    struct MonitorState {
        std::vector<std::uint8_t> csc;
        std::array<std::uint32_t, 10> colorValues{};
        std::vector<std::uint8_t> gamma;
        std::optional<LutWrite> lut;
    };

    // The <displays> monitor the id names, with its index; nothing for an unknown id.
    std::optional<size_t> monitorIndexOf(std::uint32_t monitorId) const;
    std::string monitorNameOf(size_t index) const;
    // Monitors of the Intel adapters, in the order the server reports them.
    std::vector<size_t> intelMonitors() const;

    std::int32_t edid(std::uint32_t size, std::uint8_t* record, std::uint32_t* error);
    std::int32_t i2cRead(std::uint8_t* record, std::uint32_t* error);
    std::int32_t i2cWrite(const std::uint8_t* record, std::uint32_t* error);
    std::int32_t mccsData(std::uint32_t size, std::uint8_t* record, std::uint32_t* error);
    void noteMccsWidth(std::uint32_t code, std::uint32_t width);
    std::int32_t csc(bool set, std::uint8_t* record, std::uint32_t* error);
    std::int32_t color(bool set, std::uint8_t* record, std::uint32_t* error);
    std::int32_t clone(bool set, std::uint8_t* record, std::uint32_t* error);
    std::int32_t displayList(std::uint8_t* record, std::uint32_t* error);
    std::int32_t graphicsModes(std::uint8_t* record, std::uint32_t* error);
    // The configuration the machine's Intel displays show now (the server's until a set).
    std::vector<std::uint8_t> currentCloneConfiguration() const;

    // The open MCCS handles of the machine, kept in the root under a file lock.
    std::set<std::uint32_t> readHandles() const;
    // The monitor the open handle belongs to.
    std::optional<size_t> monitorOfHandle(std::uint32_t handle) const;

    Machine& machine_;
    bool installed_ = false;
    bool rawI2c_ = true;
    // The possible-values list answers as many values as the request's limit names, also past
    // the room its record has.
    bool trustsValueLimit_ = false;
    // A raw read takes a whole block from the monitor whatever size the record asks for, and
    // reports the block's size.
    bool readsWholeBlocks_ = false;
    std::filesystem::path handlesFile_;
    mutable std::mutex mutex_;
    std::set<std::string> failingEdids_;
    std::uint32_t edidReads_ = 0;
    std::uint32_t mccsOpens_ = 0;
    std::map<std::uint32_t, MonitorState> monitors_;
    std::optional<std::vector<std::uint8_t>> cloneConfiguration_;
    bool rejectHardwareLut_ = false;
    std::map<std::uint32_t, std::uint32_t> mccsWidths_;
    std::uint64_t overrunBytes_ = 0;
};

} // namespace sim
