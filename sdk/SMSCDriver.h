#pragma once
// The display SDK's driver for monitors whose DDC/CI bus is reached through a USB-to-I2C
// bridge. Every transfer goes to the bridge service "VmkService" over its three pipes, each
// preceded by a user-defined control code; the pipes are used only when the service's own
// process serves them. The driver finds the bridge monitors among the monitor devices by
// their EDID and asks each bridge for its identity to learn which bridge serves which monitor.
#include "BridgeProtocol.h"
#include "Driver.h"

#include <map>
#include <string>

class CSMSCDriver : public CDriver {
public:
    // The kind of driver (DriverType).
    static constexpr int kDriverType = 8;

    // Makes the driver, asks the service for the bridge count and enumerates the bridge monitors.
    static CSMSCDriver* Create();
    // Deletes the process's one instance (CDriver::GetSMSCDriver), so that the next request
    // makes a new one. Runs at process exit, before the system's own teardown; tests call it
    // to start afresh.
    static void DestroyInstance();
    ~CSMSCDriver() override;

    int EnumerateDisplays() override;
    bool LoadLib() override;
    bool UnloadLib() override;
    bool GetCardInfo(int index, sCardInfo* card) override;
    bool GetEdid(VMKSDK::IDisplay*, unsigned char*, int*) override { return false; }
    int GetDriverInfo(sDriverInfo* info) override;
    int GetDriverType() override { return kDriverType; }

    // Appends the checksum and writes the message to the display's bridge.
    bool SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    // Writes a message that already carries its checksum as it is (a leading 0x6E address byte
    // is dropped: the bridge addresses the monitor itself); nothing is appended.
    bool SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    bool SendCommandRaw(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    // Reads `length` reply bytes from the display's bridge; false when the read failed or
    // nothing came back.
    bool GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length) override;
    // Reads `length` bytes from the display's bridge at the DDC/CI read address into `buffer`
    // and logs them; 0 when the read failed or nothing came back.
    int DumpServiceReply(VMKSDK::IDisplay* display, unsigned char* buffer, int length) override;
    // Get VCP Feature 0xDF through the bridge, up to three times; 1 when the monitor answers
    // with an MCCS major version of 1 to 3, which also marks DDC/CI usable in the display's
    // cache entry.
    int DetectDDC(VMKSDK::IDisplay* display) override;
    // Writes the bridge record of the bridge monitor whose EDID equals the display's into the
    // display (its bridge block). Displays of drivers other than the graphics drivers' are
    // left alone (1); with no bridge monitor there is nothing to link (1); 0 when the display's
    // EDID cannot be read or matches none.
    int AttachToDisplays(VMKSDK::IDisplay* display) override;

    // "EnumDisplays" into `reply` of `size` bytes; 1 on success.
    int QueryBridgeCount(char* reply, DWORD size);
    int WriteMessageToService(const char* text);
    // The write pipe's request for `bridge`; the service's reply in `reply`, its size in and out.
    int WriteToService(int bridge, const unsigned char* bytes, int length, unsigned char* reply, DWORD* replySize);
    // Reads `*length` bytes from `bridge` (the request's first byte `address`); `*length`
    // becomes the number read.
    int ReadFromService(int bridge, unsigned char* buffer, DWORD* length, int address = 0);
    // Sends a user-defined control code to the service; 0 when the service could not be opened.
    int SignalService(DWORD code);
    // The process-wide lock of the bridges: "Lock" on every call, "GPIO12_0" when the last
    // holder lets go.
    // (Named apart from the driver mutex's Lock and Unlock.)
    void BridgeLock();
    void BridgeUnlock();
    // The bridge (1 to `count`) whose identity matches the serial text, 0 when none does.
    int FindBridge(int count, const std::string& serial);

    int BridgeCount() const noexcept { return m_bridgeCount; }
    // The bridge monitors found, by key (0x10001, 0x20001, ...).
    const std::map<std::uint32_t, sBridgeInfo>& BridgeMonitors() const noexcept { return m_bridgeMonitors; }

private:
    CSMSCDriver();

    // Reads the bridge count from the service.
    void ReadBridgeCount();
    // The bridge number of the display's bridge block, 0 without one.
    static int BridgeOf(VMKSDK::IDisplay* display);
    // One operation's transfer on a pipe, up to ten attempts 10 ms apart after one control code.
    bool TransferWithRetries(DWORD code, const char* pipe, const void* request, DWORD requestSize, void* reply,
                             DWORD replyCapacity, DWORD* replied, int* attempt);

    std::map<std::uint32_t, sBridgeInfo> m_bridgeMonitors;
    int m_bridgeCount = 0;
};
