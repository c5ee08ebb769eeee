#pragma once
// One display of the display SDK as the SDK back end (SDKNativeDrv) holds it: each operation
// forwards to the SDK display, moving variable-length data through a zeroed staging buffer of a
// fixed size, so that the SDK never writes into the caller's memory directly. The caller gets
// the number of bytes the SDK display reports, never more than the staging buffer or the
// caller's own length. One subclass per driver family (DTDisplayFamilies.h); the wrapper never
// owns the SDK display, which the display system frees. No lock: the back end serialises.
#include <CapabilitiesLimit.h>
#include <DriverInfo.h>
#include <SdkDisplayInterface.h>

#include <windows.h>

#include <string>

namespace VMK {

class DTDisplay {
public:
    // Staging sizes.
    static constexpr int kDriverTextSize = 512;
    static constexpr int kTextSize = 100;
    static constexpr int kEdidSize = 256;
    static constexpr int kDeviceNameSize = 255;
    // The longest capabilities string the SDK reads, and its terminator.
    static constexpr int kCapabilitiesSize = kCapabilitiesTextLimit + 1;
    static constexpr int kTransferSize = 16384;
    static constexpr int kReplySize = 1024;

    // Reads the SDK display's handle and display index.
    explicit DTDisplay(VMKSDK::IDisplay* display);
    virtual ~DTDisplay() = default;
    DTDisplay(const DTDisplay&) = delete;
    DTDisplay& operator=(const DTDisplay&) = delete;

    // The driver family's name the factory chose the class by ("nvidia", "amd", "intelControl",
    // "gpu", "intel").
    virtual const char* familyName() const noexcept = 0;

    // The driver's record; answers its first 32-bit word (the record's version).
    int GetDriverInfo(sDriverInfo* info);
    DWORD GetHandle();
    int GetDisplayIndex();
    // The driver's API name into `buffer` of `capacity` bytes, without a terminator.
    BOOL GetDriverName(char* buffer, int capacity);
    int DetectDDC();
    BOOL IsDDCSupportedVista();
    // Texts into a zeroed buffer of at least kTextSize bytes, which stays terminated.
    BOOL GetPnPId(char* text);
    // The EDID's serial-number text.
    BOOL GetMonitorName(char* text);
    // Up to `*length` EDID bytes into `buffer` of kEdidSize bytes; `*length` is not changed.
    BOOL GetEdid(unsigned char* buffer, int* length);
    // "<PnP id>_<monitor name>", each byte one character.
    void GetName(std::wstring& name);
    // The Windows display device name into `buffer` of kDeviceNameSize bytes; `*length` becomes
    // the name's length.
    BOOL GetDeviceName(char* buffer, int* length);
    int GetDisplayId(int* id);
    int SetDisplayId(int id);
    int GetDriverType();

    // The capabilities text into `buffer` of kCapabilitiesSize bytes; `*length` becomes its
    // reported length, at most kCapabilitiesSize.
    BOOL GetCapString(char* buffer, int* length);
    BOOL LoadCapStringFromRegistry(HKEY key, const char* valueName, int* nameLength);
    // `text` becomes the display's capabilities; a text longer than kCapabilitiesSize is refused.
    int SetCapsToCache(const char* text, int length);
    BOOL SaveCapStringToRegistry(const char* subKey, int* subKeyLength, const char* valueName, int* nameLength);
    int GetCapStringLength();
    BOOL CapsIsCapSupported(int code);
    BOOL ParseCapString();
    // As GetCapString, through the Windows monitor-configuration API; nothing is copied when it
    // fails.
    BOOL GetCapStringVista(char* buffer, int* length);

    // DDC/CI and I2C transport. The transfers take the caller's length in (at most their
    // staging size, else they fail) and give the reported length back.
    BOOL SendCommand(const unsigned char* bytes, int* length);
    BOOL SendCommandNoCrc(const unsigned char* bytes, int* length);
    BOOL SendCommandRaw(const unsigned char* bytes, int* length);
    int WriteI2C(const unsigned char* bytes, int* length);
    int ReadI2C(unsigned char* buffer, int* length);
    BOOL GetData(unsigned char* buffer, int* length);
    BOOL GetData1K(unsigned char* buffer, int* length);
    BOOL GetData2K(unsigned char* buffer, int* length);
    BOOL SendDDCCommand(const unsigned char* bytes, int* length);
    BOOL SetVCP(int code, int value, unsigned char* message, int* length);
    BOOL GetVCPReply(unsigned char* buffer, int* length);
    BOOL Read_HWI2C(unsigned char* buffer, int* length);
    BOOL Write_HWI2C(const unsigned char* bytes, int* length);
    // The outputs are written in order once the SDK display answered, success or not.
    BOOL GetVCP(int code, int* type, int* maximum, int* current);

    void* GetLinkedObject();
    void SetLinkedObject(void* object);
    void DebugPrint(const char* text, int length);
    BOOL SetGammaRampGDI(const VMKSDK::GammaRampRecord* record);

private:
    // The transfer convention over a staging buffer of `size` bytes.
    template <class Call>
    BOOL transfer(unsigned char* buffer, int* length, int size, Call call);
    // A text of the SDK display into the caller's kTextSize-byte buffer.
    template <class Call>
    BOOL text(char* out, Call call);

    VMKSDK::IDisplay* m_display; // the SDK display; not owned
    DWORD m_handle = 0;          // its handle as last read
    int m_displayIndex = 0;      // its display index as last read
};

} // namespace VMK
