#pragma once
// One monitor as the display SDK sees it. The display system's map owns the displays (shared);
// a display knows its driver family, its record in the shared display cache and the Windows
// display source that shows it. Operations answer 1 (true) for success and 0 for failure.
// Buffers with a length pointer take their capacity in and give the length used back.
#include "DriverInfo.h"

#include <windows.h>

class CDriver;
struct sColorRecord;
struct sXyYBlock;

namespace VMKSDK {

// The gamma ramp of a display: a header the ramp operations leave alone, then the red, green
// and blue tables in the layout of the Windows device gamma-ramp functions.
struct GammaRampRecord {
    unsigned char header[20];
    WORD ramp[3][256];
};
static_assert(sizeof(GammaRampRecord) == 20 + 3 * 256 * 2, "the gamma-ramp record keeps its layout");

class IDisplay {
public:
    virtual ~IDisplay() = default;

    // The driver's description (100 bytes) when `*size` holds it; `*size` becomes 100.
    virtual int GetDriverInfo(sDriverInfo* info, int* size) = 0;
    // The opaque value the driver gave at creation.
    virtual DWORD GetHandle() = 0;
    // The index (0 to 8) of the display's record in the shared display cache.
    virtual int GetDisplayIndex() = 0;
    // One line of the SDK debug log, when shorter than 256 characters.
    virtual void DebugPrint(const char* text, int length) = 0;
    virtual BOOL GetDriverAltName(char* buffer, int* length) = 0;
    virtual BOOL GetDriverName(char* buffer, int* length) = 0;
    // The stored DDC/CI detection result, asking the driver while it is 0.
    virtual int DetectDDC() = 0;
    virtual BOOL IsDDCSupportedVista() = 0;
    virtual int SetDDCResult(int result) = 0;
    // "%s%02X%02X" of the EDID's manufacturer letters and product code.
    virtual BOOL GetPnPId(char* text) = 0;
    // The driver family (DriverType).
    virtual int GetDriverType() = 0;
    // The EDID's serial-number descriptor text.
    virtual BOOL GetMonitorName(char* text) = 0;
    // Copies the Windows display device name ("\\.\DISPLAY1") into `buffer` of `length` bytes;
    // false when the display has none.
    virtual BOOL GetDeviceName(char* buffer, int length) = 0;
    // A property of the display-information getter (DisplayInfoId); true for a result >= 0.
    virtual BOOL GetDisplayInfo(int id, char* buffer, int* size) = 0;
    virtual BOOL GetEdid(unsigned char* buffer, int* size) = 0;
    virtual int GetDisplayId(int* id) = 0;
    virtual int SetDisplayId(int id) = 0;

    // The monitor's MCCS capabilities string and its parsed tables (the process's reader).
    virtual BOOL GetCapString(char* buffer, int* length) = 0;
    virtual int SetCapsToCache(const char* text, int length) = 0;
    virtual BOOL SaveCapStringToRegistry(const char* subKey, int subKeyLength, const char* valueName) = 0;
    virtual int GetCapStringLength() = 0;
    virtual BOOL CapsIsCapSupported(int code) = 0;
    virtual BOOL ParseCapString() = 0;
    virtual BOOL GetDiscreteCapValues(int code, int* values, int size) = 0;
    virtual BOOL GetDiscreteCapByIndex(int index, int* code, int* values, int size) = 0;
    virtual int GetContinuousCapByIndex(int index, int* code) = 0;
    virtual int GetDiscreteCapCount() = 0;
    virtual int GetContinuousCapCount() = 0;
    virtual BOOL LoadCapStringFromRegistry(HKEY key, const char* valueName) = 0;
    virtual BOOL GetCapStringVista(char* buffer, int* length) = 0;

    // DDC/CI transport of the display's family: a message without its checksum, a message as
    // given, raw bytes, and a reply read from its first byte through its checksum.
    virtual BOOL SendCommand(const unsigned char* bytes, int length) = 0;
    virtual BOOL SendCommandNoCrc(const unsigned char* bytes, int length) = 0;
    virtual BOOL SendCommandRaw(const unsigned char* bytes, int length) = 0;
    virtual BOOL GetData(unsigned char* buffer, int* length) = 0;
    // Plain I2C transfers of the families whose interface offers them; 0 where it does not.
    virtual int WriteI2C(const unsigned char* bytes, int* length) = 0;
    virtual int ReadI2C(unsigned char* buffer, int* length) = 0;
    // A message sent once the record says DDC/CI is usable.
    virtual BOOL SendDDCCommand(const unsigned char* bytes, int length) = 0;
    // Set VCP Feature; the message (without checksum) is left in `message`.
    virtual BOOL SetVCP(int code, int value, unsigned char* message, int* length) = 0;
    virtual BOOL Read_HWI2C(unsigned char* buffer, int* length) = 0;
    virtual BOOL Write_HWI2C(const unsigned char* bytes, int* length) = 0;
    // A reply read with up to six tries.
    virtual BOOL GetVCPReply(unsigned char* buffer, int* length) = 0;
    // Get VCP Feature with retries: type, maximum and current value.
    virtual BOOL GetVCP(int code, int* type, int* maximum, int* current) = 0;

    virtual void* GetLinkedObject() = 0;
    virtual void SetLinkedObject(void* object) = 0;
    virtual int SetLabel(const char* text, int unused) = 0;
    virtual BOOL GetLabel(char* buffer, int* length) = 0;
    // Loads or reads the gamma ramp of the display's Windows source.
    virtual BOOL SetGammaRampGDI(const GammaRampRecord* record) = 0;
    virtual BOOL GetGammaRampGDI(GammaRampRecord* record) = 0;

    virtual void SetHandle(DWORD handle) = 0;
    virtual void SetDisplayIndex(int index) = 0;
    // (maximum << 16) | current of a VCP code; 0 on failure.
    virtual DWORD GetVCPPacked(int code) = 0;
    virtual void SetModeFlag(int value) = 0;
    virtual int GetModeFlag() = 0;
    virtual int UseHardwareI2C() = 0;
    // The family's vendor block.
    virtual int SetVendorInfo(const void* block, int length) = 0;
    virtual void SetDeviceName(const char* name) = 0;
    virtual int SetBridgeInfo(const void* block) = 0;
    virtual int GetBridgeInfo(void* block) = 0;
    virtual void SetDriver(CDriver* driver) = 0;
    virtual CDriver* GetDriver() = 0;
    // Creates the display's colour-math engine for the creation mode (0 both colour paths,
    // 1 the ramp path, 2 the matrix path), replacing the one it had; the engine's
    // initialisation result. InitColorMath does the same.
    virtual int InitColorMath(int mode) = 0;
    virtual int CreateColorMath(int mode) = 0;
    // Whether the display shows its desktop source together with another monitor: true when
    // the driver could tell, with `*cloned` set.
    virtual BOOL GetViewClone(int* cloned) = 0;
    virtual BOOL SetViewClone() = 0;
    // Get VCP Feature into the caller's request and reply buffers.
    virtual BOOL getRange(int code, int* type, int* maximum, int* current, unsigned char* request, int* requestLength,
                          unsigned char* reply, int* replyLength) = 0;

    // Colour operations of the GPU families, carried to the family's colour driver. They answer
    // 1 (or the driver's answer) on success and 0 on failure; a family without the operation
    // answers 0 without doing anything. Two colour operations must not run at the same time on
    // one display: they share its work buffer.
    //
    // A preset of the display's colour-math engine by name, through the engine's creation mode.
    virtual int ApplyPreset(const char* name) = 0;
    // A custom 3D look-up table of `*length` bytes out of, or into, the driver.
    virtual int GetCustom3DLUT(unsigned char* bytes, int* length) = 0;
    virtual int SetCustom3DLUT(const unsigned char* bytes, int length) = 0;
    // The family's own gamut record: `*size` in is the room, out the length the driver gave.
    virtual int GetDisplayGamut(void* bytes, int* size) = 0;
    virtual int SetDisplayGamut(const void* bytes, int size) = 0;
    // The 160-byte colour record, each family reading and writing its own part of it.
    virtual int SetDisplayGamutAndWhitePoint(const sColorRecord* record) = 0;
    virtual int GetDisplayGamutAndWhitePoint(sColorRecord* record) = 0;
    // The driver's regamma ramp, plain and in its R1 form; `encodeSrgb` resamples the record's
    // ramp through the sRGB encoding first, otherwise it goes as it stands.
    virtual int GetDisplayReGamma(GammaRampRecord* record) = 0;
    virtual int SetDisplayReGamma(const GammaRampRecord* record) = 0;
    virtual int GetDisplayReGammaR1(GammaRampRecord* record) = 0;
    virtual int SetDisplayReGammaR1(const GammaRampRecord* record, int encodeSrgb) = 0;
    // The gamma ramp in the family's hardware; `option` is the family's (the AMD family: the
    // sRGB resampling of SetDisplayReGammaR1 when not 0).
    virtual int SetDisplayGamma(const GammaRampRecord* record, int option) = 0;
    virtual int GetDisplayGamma(GammaRampRecord* record, int unused) = 0;
    // The identity colour: matrix, ramp and colour values back to their neutral settings.
    virtual int ResetColor() = 0;
    // Sends the identity 3D table.
    virtual int TestHW3DLUT() = 0;
    // Where the monitor's colour temperature comes from, as the driver numbers the sources;
    // `*size` in is the room (4 bytes), out what the driver used.
    virtual int GetColorTemperatureSource(int* source, int* size) = 0;
    virtual int SetColorTemperatureSource(const int* source, int* size) = 0;
    // The monitor's native primaries (null: none) and then its EDID's chromaticities.
    virtual int SetNativePrimariesFromEdid(const sXyYBlock* primaries, int unused) = 0;
    // A 3x3 colour matrix of nine doubles, row-major (null: zeros).
    virtual int ApplyColorMatrix(const double* matrix, int unused) = 0;
    virtual int SetHueSaturation(double hue, double saturation) = 0;
    // A colour value of `kind` (0 saturation, 1 hue).
    virtual int SetDisplayColor(int kind, float value) = 0;
    // Its current value into `*current` (required) and its default, minimum, maximum and step
    // into the others that are not null.
    virtual int GetDisplayColor(int kind, float* current, float* defaultValue, float* minimum, float* maximum,
                                float* step) = 0;
    virtual int SetSaturation(int value) = 0;
    // A colour record's matrices with tables built from the gamma ramp, in one call.
    virtual int SetDisplayColorMatrix(const GammaRampRecord* ramp, const sColorRecord* record) = 0;
    // Table sizes and the 1D look-up tables of the families that have them.
    virtual int Get3DLUTSize(int* size) = 0;
    virtual int SetGammaLUT(const void* bytes, int length) = 0;
    virtual int GetGammaLUTSize(int* size) = 0;
    virtual int GetGammaLUT(void* buffer, int* length) = 0;
    virtual int EnableSW3DLUT(int enable) = 0;
    virtual int EnableHW3DLUT(int enable) = 0;
    virtual int IsHW3DLUTEnabled() = 0;
    virtual int IsSaturationSupported() = 0;
    virtual int IsPixelTransformSupported() = 0;
    virtual int SetSaturationLevel(float level) = 0;
    // The gamma ramp resampled through the power 1 / `gamma` when `usePower` is not 0, else
    // through the sRGB encoding.
    virtual int SetDisplayGammaPower(const GammaRampRecord* record, int usePower, double gamma) = 0;
    // The hue and saturation last set.
    virtual int GetPixelConfig(double* hue, double* saturation) = 0;
};

} // namespace VMKSDK
