#pragma once
// The Intel CUI server's display pipeline: clone and extended views, the colour-space
// conversion (gamut) matrices, gamma ramps, colour values, saturation and 3D look-up tables,
// with the registry switches that choose the software or the hardware table
// (IntelDppRegistry.h). Its display (CIntelDisplay) is the only caller.
#include "IntelCuiRecords.h"
#include "IntelEnumDriver.h"

#include <cstdint>
#include <vector>

class CIntelNODDCDriver : public virtual CIntelEnumDriver {
public:
    // A 3D look-up table: 17 steps per axis, 4913 entries of 4 bytes.
    static constexpr int kLutSteps = 17;
    // The gamma record: a 20-byte header, then three tables of 256 16-bit values.
    static constexpr int kGammaRecordBytes = 1556;
    static constexpr int kGammaHeaderBytes = 20;
    static constexpr int kGammaRampBytes = 1536;
    // The gamut image (sCuiCscData) and the colour request.
    static constexpr int kGamutBytes = 92;
    static constexpr int kColorRequestBytes = 24;
    // The mode a clone view falls back to when the two displays share none.
    static constexpr std::uint32_t kFallbackCloneWidth = 1024;
    static constexpr std::uint32_t kFallbackCloneHeight = 768;
    static constexpr DWORD kDualDisplaySettleMs = 100;

    CIntelNODDCDriver();

    int GetDriverInfo(sDriverInfo* info) override;
    // Whether "\\.\Display1" shows a clone view; false when the server cannot say.
    bool GetViewClone(VMKSDK::IDisplay* display, bool* cloned) override;
    // A clone view without a preferred first display.
    int SetViewClone(VMKSDK::IDisplay* display) override;
    // Byte 0 non-zero asks for clone, zero for extended; byte 1 names the display to come first
    // (0: no preference). 1 when the server took the configuration.
    int SetViewClone(VMKSDK::IDisplay* display, const unsigned char* buffer, int length);

    // The display's gamut image (sCuiCscData, 92 bytes) into `buffer` of `*size` bytes (at
    // least 92); `*size` becomes 92. False when the server cannot read it.
    bool GetDisplayGamut(VMKSDK::IDisplay* display, void* buffer, int* size);
    // `buffer` holds bEnable at 0, matrix A at 8 and matrix B at 44 (at least 80 bytes).
    bool SetDisplayGamut(VMKSDK::IDisplay* display, const void* buffer, int size);
    // The software table as the server holds it into `buffer` of `*size` bytes (at least
    // 19652); `*size` becomes 19652.
    bool Get3DLUT(VMKSDK::IDisplay* display, unsigned char* buffer, int* size);
    // Writes `*size` bytes (at most 19652) as the hardware table when that is switched on,
    // else as the software table. 1 when the server took it.
    bool Set3DLUT(VMKSDK::IDisplay* display, const unsigned char* data, int* size);
    // Fills the driver's table with the 8-bit identity; sends nothing.
    int Reset3DLUT();
    // The identity tables over a table of kLutSteps cubed 4-byte entries. The 8-bit one puts
    // the bytes b, g, r, 0 in entry (r, g, b); the 10-bit one packs r, g and b from bit 20 down
    // and keeps each entry's top two bits.
    static void FillIdentityLut(std::uint8_t* lut);
    static void PackHardwareIdentityLut(std::uint8_t* lut);
    // The gamma record's ramp (its header is ignored) to the display.
    bool SetDisplayGamma(VMKSDK::IDisplay* display, const unsigned char* gamma, int length);
    // The display's ramp as a gamma record (zero header) into `length` bytes of `gamma`; the
    // bytes past the record are cleared.
    bool GetDisplayGamma(VMKSDK::IDisplay* display, unsigned char* gamma, int length);
    // The colour request (selector, four values, a fifth) filled from the chosen set; `*size`
    // must be at least 24.
    bool GetDisplayColor(VMKSDK::IDisplay* display, void* request, int* size);
    // The request's first value as the first value of the chosen set.
    bool SetDisplayColor(VMKSDK::IDisplay* display, const void* request);
    // The server's supported flag of the colour values; 0 when it cannot say.
    int is_saturation_supported(VMKSDK::IDisplay* display);
    // The conversion on (value non-zero) or off with both matrices the identity.
    bool SetSaturation(VMKSDK::IDisplay* display, int value);
    // Switches the software table on or off in the registry (and the Intel adapter's feature
    // bit that blocks it), then resets the driver's table. 1 when the switches were written.
    int EnableSW3DLUT(int value);
    // Switches the hardware table on or off and fills the driver's table with the 10-bit
    // identity. 1 when the switch was written.
    int EnableHW3DLUT(int flag);
    bool IsHW3DLUTEnabled();

    // The table Reset3DLUT, EnableHW3DLUT and the software Set3DLUT fill.
    const std::vector<std::uint8_t>& LutBuffer() const noexcept { return m_lut; }

private:
    bool readCloneConfig(IntelCui::sCuiCloneConfig& config, HRESULT& result, const char* failure);
    bool activateDualDisplays();
    int initCloneSettings(IntelCui::sCuiCloneConfig& config, unsigned char order);
    // The largest mode both displays of the configuration support, or the fallback.
    void chooseCloneMode(IntelCui::sCuiCloneConfig& config);
    ULONG queryAttachedDisplay(ULONG monitorId);
    bool setHardwareLut(std::uint32_t monitorId, const std::vector<std::uint8_t>& data);
    bool setSoftwareLut(std::uint32_t monitorId, const std::vector<std::uint8_t>& data);
    bool colorData(std::uint32_t monitorId, IntelCui::sCuiColorData& data, const char* failure);

    std::vector<std::uint8_t> m_lut;
    std::vector<std::uint8_t> m_readLut;
    IntelCui::sCuiLutHeader m_readHeader{};
};
