#pragma once
// The base of every display-SDK driver: the driver lock, the registration of its displays in
// the display system's map, its names and codes, and a fallback for DDC/CI over the Windows
// monitor-configuration API (the Vista operations) that every driver inherits. DDC/CI
// operations a driver family does not carry answer 0.
#include "CardInfo.h"
#include "DriverInfo.h"
#include "SdkDisplayInterface.h"
#include "VistaDDC.h"
#include "WaitableObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSMSCDriver;

class CDriver : public CWaitableObject {
public:
    // The pause after every monitor-configuration call, which paces the bus.
    static constexpr DWORD kMonitorConfigurationPauseMs = 80;

    CDriver();
    ~CDriver() override;

    // Enumerates the monitor-configuration map unless it already is; subclasses call it from
    // their own enumeration. Answers 1.
    virtual int EnumerateDisplays();
    virtual bool LoadLib() = 0;
    virtual bool UnloadLib() = 0;
    // Card `index`'s record (the card count always).
    virtual bool GetCardInfo(int index, sCardInfo* card) = 0;
    // The display's EDID into `buffer` of `*size` bytes; `*size` becomes the length given.
    virtual bool GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size) = 0;
    std::int32_t GetApiCode() const noexcept { return m_apiCode; }
    // Copies the API name (at most `size` bytes with the terminator); answers 1.
    int GetApiName(char* buffer, int size) const;
    virtual int GetDriverInfo(sDriverInfo* info) = 0;

    // DDC/CI transport. SendCommand appends the checksum to a message built without it;
    // SendCommandNoCrc takes a message that begins with the device address and carries its own
    // checksum, and sends the bytes after the address unchanged; GetData reads a reply of
    // `length` bytes.
    virtual bool SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length);
    virtual bool SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length);
    virtual bool SendCommandRaw(VMKSDK::IDisplay* display, const unsigned char* message, int length);
    virtual bool GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length);
    // Reads `length` bytes of what the display's transport holds into `buffer` and logs them
    // (the bridge driver's service); 1 when something was read.
    virtual int DumpServiceReply(VMKSDK::IDisplay* display, unsigned char* buffer, int length);
    // The driver's own presence probe of DDC/CI.
    virtual int DetectDDC(VMKSDK::IDisplay* display);
    // A driver that reads capabilities strings itself (HasCapStringApi): the string's length
    // and the string into a buffer of that many bytes and a terminator.
    virtual int GetCapStringSize(VMKSDK::IDisplay* display, int* size);
    virtual int GetCapString(VMKSDK::IDisplay* display, char* text);
    // The I2C speeds (kHz) a vendor transport uses for the display's reads (1) and writes (2);
    // 0 when the driver has no such setting or does not know the display.
    virtual int SetOutputValue1(VMKSDK::IDisplay* display, int value);
    virtual int SetOutputValue2(VMKSDK::IDisplay* display, int value);
    // Names the display's GPU output; false when the driver does not know it.
    virtual bool AssignOutputName(VMKSDK::IDisplay* display, const char* name);
    // Whether the display shows its desktop source together with another monitor. Answers
    // whether the query succeeded; only then is `*cloned` set.
    virtual bool GetViewClone(VMKSDK::IDisplay* display, bool* cloned);
    virtual int SetViewClone(VMKSDK::IDisplay* display);
    // Whether GetData delivers a reply with its checksum byte, so that the reply can be checked
    // whole. A transport that strips it or never carries one answers false.
    virtual bool DeliversReplyChecksum() const { return true; }

    // Removes this driver family's displays from the display system's map; answers 1.
    int ClearDisplays();
    // Adds a display under the port and its own driver family, unless that key is taken (the
    // map keeps the first); answers 1.
    int AddDisplay(std::uint32_t port, std::shared_ptr<VMKSDK::IDisplay> display);
    // The number of displays of every family in the map.
    int GetDisplayCount() const;
    // Whether the driver reads capabilities strings through its own interface.
    int HasCapStringApi() const noexcept { return m_capStringApi; }
    // Copies the alternative name; answers 1.
    int GetAltName(char* buffer, int size) const;
    // Links a display of a graphics driver to the monitor this driver serves with the same
    // EDID (the bridge driver); 1 when linked or nothing was to be linked, 0 when no monitor
    // matched.
    virtual int AttachToDisplays(VMKSDK::IDisplay* display);
    // The process's one USB-to-I2C bridge driver: made and enumerated on the first call,
    // destroyed when the process exits.
    static CSMSCDriver* GetSMSCDriver();

    // The monitor-configuration fallback. Each answers 0 until this driver's map is enumerated,
    // for a display without a device name and for a device the map does not know.
    bool VistaIsDDCSupported(VMKSDK::IDisplay* display);
    int VistaReenumerate();
    bool VistaSetVCPFeature(VMKSDK::IDisplay* display, BYTE code, DWORD value);
    // Type 0, maximum and current on success; 0, 0, 0 when the call fails; the outputs stay as
    // given when the display is not found.
    bool VistaGetVCPFeature(VMKSDK::IDisplay* display, BYTE code, int* type, DWORD* maximum, DWORD* current);
    // The capabilities string into `text` of `capacity` bytes, cut to fit and terminated.
    bool VistaGetCapabilities(VMKSDK::IDisplay* display, char* text, int capacity);
    // "Vista API", 3 and its capabilities in a zeroed record.
    bool VistaGetDriverInfo(VMKSDK::IDisplay* display, sDriverInfo* info);

    virtual int GetDriverType() = 0;

protected:
    // Set by the subclass constructors.
    void SetApiCode(std::int32_t code) noexcept { m_apiCode = code; }
    void SetApiName(const std::string& name) { m_apiName = name; }
    void SetAltName(const std::string& name) { m_altName = name; }
    void SetCapStringApi(int flag) noexcept { m_capStringApi = flag; }

    // The cards the subclass's enumeration found.
    std::vector<sCardInfo> m_cards;
    // Kept for the subclasses.
    std::map<std::string, std::int32_t> m_names;
    std::int32_t m_driverFlag = 0;
    std::int32_t m_value = 0;

private:
    // The display's source name, or empty.
    static std::string deviceNameOf(VMKSDK::IDisplay* display);
    // The physical monitor for a display under the held monitor-configuration lock; null when
    // the map is not enumerated or does not know the display.
    HANDLE physicalMonitorOf(VMKSDK::IDisplay* display) const;

    std::int32_t m_apiCode = 0;
    std::string m_apiName;
    std::unique_ptr<VistaDDC> m_vista;
    int m_capStringApi = 0;
    std::string m_altName;
};
