#pragma once
// One monitor as the display SDK sees it. The display system's map owns the displays (shared);
// a display knows its driver family, its record in the shared display cache and the Windows
// display source that shows it. Operations answer 1 (true) for success and 0 for failure.
// Buffers with a length pointer take their capacity in and give the length used back.
#include "DriverInfo.h"

#include <windows.h>

class CDriver;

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
};

} // namespace VMKSDK
