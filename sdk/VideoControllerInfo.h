#pragma once
// The graphics controllers of the PC as WMI's Win32_VideoController lists them, and four texts
// of the first available one with a complete record (else of the first available one): its
// description, driver date, installed display drivers and driver version. Used on the main
// thread, with COM initialised by the application.
#include <windows.h>

#include <vector>

// One controller, with WMI's texts cut to their fields.
struct sVideoController {
    WCHAR szNativeDriver[256];          // "Description"
    WCHAR szNativeDriverDate[256];      // "DriverDate"
    WCHAR szInstalledDriver[1024];      // "InstalledDisplayDrivers"
    WCHAR szNativeDriverVersion[256];   // "DriverVersion", empty when WMI has none
    INT32 nAvailability;                // "Availability": 3 running at full power, 8 off line ...
    BOOL bComplete;                     // both driver date and installed drivers were read
};

class CVideoControllerInfo {
public:
    // The texts GetControllerString answers.
    enum Field { Description = 0, DriverDate = 1, InstalledDisplayDrivers = 2, DriverVersion = 3 };

    CVideoControllerInfo() = default;
    virtual ~CVideoControllerInfo() = default;
    CVideoControllerInfo(const CVideoControllerInfo&) = delete;
    CVideoControllerInfo& operator=(const CVideoControllerInfo&) = delete;

    // Reads the controllers once: 0 on success or when already read; -1 the locator, -2 the
    // connection, -3 the proxy blanket, -4 the instance enumeration failed. A failure leaves
    // the object unread, so the next call tries again.
    int EnumerateCard();
    // Copies a text of the available controller (the first running at full power or off line
    // whose record is complete, else the first of them; chosen once) with its terminator into
    // `buffer` of `capacity` characters: 0 done (also for a field outside 0 to 3, which writes
    // nothing, and for a text the record lacks, which is empty); -1 no controller is
    // available; -2 the buffer cannot hold the text and its terminator. Nothing is written on
    // failure.
    int GetControllerString(int field, WCHAR* buffer, size_t capacity);

private:
    std::vector<sVideoController> m_controllers; // records in WMI's order
    INT32 m_enumerated = 0;                      // 1 once the controllers were read
    INT32 m_selected = -1;                       // index of the chosen controller, -1 until chosen
};

// The process's one instance: the user interface creates it on first need, the application
// deletes it at exit and clears the pointer.
extern CVideoControllerInfo* g_pVideoControllerInfo;
