#pragma once
// The base of every SDK display. It frames the DDC/CI messages of the VESA Monitor Control
// Command Set (Get and Set VCP Feature) with their retries and delays and hands the bytes to its
// driver, forwards capabilities requests to the process's reader and property requests to the
// display cache, and loads GDI gamma ramps. Its callers serialise; it takes no lock of its own.
// Operations a family supplies answer 0 here.
#include "SdkDisplayInterface.h"

#include <cstdint>
#include <optional>
#include <string>

class CDisplay : public VMKSDK::IDisplay {
public:
    // The retry step and the settle delay of Get VCP Feature.
    static constexpr DWORD kRetryStepMs = 20;
    static constexpr DWORD kSettleDelayMs = 20;
    static constexpr int kGetVcpAttempts = 5;
    static constexpr int kBridgeBlockSize = 208;

    CDisplay();
    ~CDisplay() override;

    int GetDriverInfo(sDriverInfo* info, int* size) override;
    DWORD GetHandle() override { return m_handle; }
    int GetDisplayIndex() override { return m_displayIndex; }
    void DebugPrint(const char* text, int length) override;
    BOOL GetDriverAltName(char* buffer, int* length) override;
    BOOL GetDriverName(char* buffer, int* length) override;
    int DetectDDC() override;
    BOOL IsDDCSupportedVista() override;
    int SetDDCResult(int result) override;
    BOOL GetPnPId(char*) override { return FALSE; }
    BOOL GetMonitorName(char*) override { return FALSE; }
    BOOL GetDeviceName(char* buffer, int length) override;
    BOOL GetDisplayInfo(int id, char* buffer, int* size) override;
    BOOL GetEdid(unsigned char*, int*) override { return FALSE; }
    int GetDisplayId(int* id) override;
    int SetDisplayId(int id) override;

    BOOL GetCapString(char* buffer, int* length) override;
    int SetCapsToCache(const char* text, int length) override;
    BOOL SaveCapStringToRegistry(const char* subKey, int subKeyLength, const char* valueName) override;
    int GetCapStringLength() override;
    BOOL CapsIsCapSupported(int code) override;
    BOOL ParseCapString() override;
    BOOL GetDiscreteCapValues(int code, int* values, int size) override;
    BOOL GetDiscreteCapByIndex(int index, int* code, int* values, int size) override;
    int GetContinuousCapByIndex(int index, int* code) override;
    int GetDiscreteCapCount() override;
    int GetContinuousCapCount() override;
    BOOL LoadCapStringFromRegistry(HKEY key, const char* valueName) override;
    BOOL GetCapStringVista(char* buffer, int* length) override;

    BOOL SendCommand(const unsigned char*, int) override { return FALSE; }
    BOOL SendCommandNoCrc(const unsigned char*, int) override { return FALSE; }
    BOOL SendCommandRaw(const unsigned char*, int) override { return FALSE; }
    BOOL GetData(unsigned char*, int*) override { return FALSE; }
    int WriteI2C(const unsigned char*, int*) override { return 0; }
    int ReadI2C(unsigned char*, int*) override { return 0; }
    BOOL SendDDCCommand(const unsigned char* bytes, int length) override;
    BOOL SetVCP(int code, int value, unsigned char* message, int* length) override;
    BOOL Read_HWI2C(unsigned char* buffer, int* length) override;
    BOOL Write_HWI2C(const unsigned char* bytes, int* length) override;
    BOOL GetVCPReply(unsigned char* buffer, int* length) override;
    BOOL GetVCP(int code, int* type, int* maximum, int* current) override;

    void* GetLinkedObject() override { return m_linkedObject; }
    void SetLinkedObject(void* object) override { m_linkedObject = object; }
    int SetLabel(const char* text, int unused) override;
    BOOL GetLabel(char* buffer, int* length) override;
    BOOL SetGammaRampGDI(const VMKSDK::GammaRampRecord* record) override;
    BOOL GetGammaRampGDI(VMKSDK::GammaRampRecord* record) override;

    void SetHandle(DWORD handle) override { m_handle = handle; }
    void SetDisplayIndex(int index) override { m_displayIndex = index; }
    DWORD GetVCPPacked(int code) override;
    void SetModeFlag(int value) override { m_modeFlag = value; }
    int GetModeFlag() override { return m_modeFlag; }
    int UseHardwareI2C() override { return 0; }
    int SetVendorInfo(const void*, int) override { return 0; }
    void SetDeviceName(const char* name) override { m_deviceName = name ? name : ""; }
    int SetBridgeInfo(const void* block) override;
    int GetBridgeInfo(void* block) override;
    void SetDriver(CDriver* driver) override { m_driver = driver; }
    CDriver* GetDriver() override { return m_driver; }
    BOOL getRange(int code, int* type, int* maximum, int* current, unsigned char* request, int* requestLength,
                  unsigned char* reply, int* replyLength) override;
    // Families without colour math or clone queries answer 0.
    int InitColorMath(int) override { return 0; }
    int CreateColorMath(int) override { return 0; }
    BOOL GetViewClone(int*) override { return FALSE; }
    BOOL SetViewClone() override { return FALSE; }

    // Colour operations: a family that carries one overrides it; the others answer 0.
    int ApplyPreset(const char*) override { return 0; }
    int GetCustom3DLUT(unsigned char*, int*) override { return 0; }
    int SetCustom3DLUT(const unsigned char*, int) override { return 0; }
    int GetDisplayGamut(void*, int*) override { return 0; }
    int SetDisplayGamut(const void*, int) override { return 0; }
    int SetDisplayGamutAndWhitePoint(const sColorRecord*) override { return 0; }
    int GetDisplayGamutAndWhitePoint(sColorRecord*) override { return 0; }
    int GetDisplayReGamma(VMKSDK::GammaRampRecord*) override { return 0; }
    int SetDisplayReGamma(const VMKSDK::GammaRampRecord*) override { return 0; }
    int GetDisplayReGammaR1(VMKSDK::GammaRampRecord*) override { return 0; }
    int SetDisplayReGammaR1(const VMKSDK::GammaRampRecord*, int) override { return 0; }
    int SetDisplayGamma(const VMKSDK::GammaRampRecord*, int) override { return 0; }
    int GetDisplayGamma(VMKSDK::GammaRampRecord*, int) override { return 0; }
    int ResetColor() override { return 0; }
    int TestHW3DLUT() override { return 0; }
    int GetColorTemperatureSource(int*, int*) override { return 0; }
    int SetColorTemperatureSource(const int*, int*) override { return 0; }
    int SetNativePrimariesFromEdid(const sXyYBlock*, int) override { return 0; }
    int ApplyColorMatrix(const double*, int) override { return 0; }
    int SetHueSaturation(double, double) override { return 0; }
    int SetDisplayColor(int, float) override { return 0; }
    int GetDisplayColor(int, float*, float*, float*, float*, float*) override { return 0; }
    int SetSaturation(int) override { return 0; }
    int SetDisplayColorMatrix(const VMKSDK::GammaRampRecord*, const sColorRecord*) override { return 0; }
    int Get3DLUTSize(int*) override { return 0; }
    int SetGammaLUT(const void*, int) override { return 0; }
    int GetGammaLUTSize(int*) override { return 0; }
    int GetGammaLUT(void*, int*) override { return 0; }
    int EnableSW3DLUT(int) override { return 0; }
    int EnableHW3DLUT(int) override { return 0; }
    int IsHW3DLUTEnabled() override { return 0; }
    int IsSaturationSupported() override { return 0; }
    int IsPixelTransformSupported() override { return 0; }
    int SetSaturationLevel(float) override { return 0; }
    int SetDisplayGammaPower(const VMKSDK::GammaRampRecord*, int, double) override { return 0; }
    int GetPixelConfig(double*, double*) override { return 0; }

    // For the drivers' DDC/CI detection: records in the display's shared cache entry whether
    // DDC/CI can be used, which gates the display's VCP and capabilities traffic. False when
    // the display has no entry.
    bool RecordDdcUsable(bool usable);
    // For the capabilities reader: a display that reads its string otherwise than in DDC/CI
    // segments answers whether it read it (into `text`); the others answer nothing.
    virtual std::optional<bool> ReadCapabilitiesItself(std::string& text);

protected:
    int DdcResult() const noexcept { return m_ddcResult; }
    const std::string& DeviceName() const noexcept { return m_deviceName; }

private:
    // The display's record in the shared cache, or null (no cache, index out of range).
    struct sDisplayCacheEntry* cacheRecord() const;
    // Whether the record says DDC/CI can be used.
    bool ddcUsable() const;
    int port() const;
    // Whether a Get VCP reply read into `reply` answers the request for `code` in full.
    bool isValidVcpReply(const unsigned char* reply, int length, int code) const;
    // The power-consumption emulation of codes 0xEF and 0xF0 for displays that lack them;
    // answers whether it took the write (then `*result` is the answer).
    bool emulatePowerConsumption(int code, int value, BOOL* result);
    // The capabilities are parsed when the cache is valid and the record says so; else parse.
    bool parseIfNeeded();

    // The driver that created the display (not owned).
    CDriver* m_driver = nullptr;
    // What the USB-to-I2C bridge driver writes into a display it links to a bridge monitor.
    unsigned char m_bridgeBlock[kBridgeBlockSize] = {};
    std::string m_label;
    // 0 while DDC/CI is not detected or not yet probed.
    int m_ddcResult = 0;
    DWORD m_handle = 0;
    int m_displayIndex = 0;
    std::string m_deviceName;
    void* m_linkedObject = nullptr;
    int m_modeFlag = 0;
    // The id the SDK back end gives the display.
    int m_applicationDisplayId = 0;
};
