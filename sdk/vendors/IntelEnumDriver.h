#pragma once
// The enumeration part shared by the Intel CUI drivers: it connects to the Intel graphics
// driver's Common User Interface server (a COM server), finds every monitor the server reports
// on an attached Intel display device, creates one display per monitor and answers the EDID and
// card queries. The DDC/CI and colour drivers derive from it virtually, so that the combined
// driver has one enumeration.
//
// Ports: the k-th monitor (from 1) of the c-th Intel display device (from 1) is c + 0x10000 x k.
#include "Driver.h"
#include "IntelCuiInterface.h"
#include "IntelVendorInfo.h"

#include <objbase.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CIntelDisplay;

class CIntelEnumDriver : public CDriver {
public:
    static constexpr int kLutEntries = 4913;
    static constexpr int kLutBytes = kLutEntries * 4;

    CIntelEnumDriver();
    ~CIntelEnumDriver() override;

    // Connects to the server and enumerates; false when the server is missing or no monitor
    // was found.
    bool LoadLib() override;
    // Releases the interface; true when there was one.
    bool UnloadLib() override;
    // Rebuilds this family's displays; 1 when a display was registered.
    int EnumerateDisplays() override;
    // Index 0 and 1 both give the first card; the card count always.
    bool GetCardInfo(int index, sCardInfo* card) override;
    // The base block and as many extension blocks as fit `*size`; `*size` becomes the length.
    bool GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size) override;
    int GetDriverInfo(sDriverInfo* info) override;
    // Whether the display is one this driver registered; the name is not kept.
    bool AssignOutputName(VMKSDK::IDisplay* display, const char* name) override;
    int GetDriverType() override { return 1; }

    // The number of displays the last enumeration registered.
    int DisplayCount() const noexcept { return m_displayCount; }

protected:
    static CIntelDisplay* intelDisplayOf(VMKSDK::IDisplay* display);
    // The display's block as it holds it; false for a display of another family.
    static bool blockOf(VMKSDK::IDisplay* display, sIntelVendorInfo& block);
    // Fills the record with the API name, the Intel CUI code and the capabilities; answers 1.
    static int fillDriverInfo(sDriverInfo* info, const char* apiName);
    // The server's error of a negative HRESULT as the exception the operations catch.
    static void check(HRESULT result);
    // The interface usable on the calling thread (through the global interface table where there
    // is one), with a reference the caller releases; null without a server.
    ICUIExternal8* AcquireInterface();

    ICUIExternal8* m_cui = nullptr;
    std::vector<std::uint32_t> m_monitorIds;
    std::vector<std::string> m_deviceNames;
    std::map<std::uint32_t, sIntelVendorInfo> m_ports;
    std::map<std::uint32_t, std::string> m_capStrings;

private:
    // The monitors of one Intel display device; `displayNumber` counts on over devices.
    void enumerateDevice(const char* deviceName, std::uint32_t cardNumber, int& displayNumber);
    void releaseInterfaceTable();

    CLSID m_classId{};
    IGlobalInterfaceTable* m_interfaceTable = nullptr;
    DWORD m_cookie = 0;
    bool m_comInitialized = false;
    int m_displayCount = 0;
};
