#pragma once
// The DDC/CI plug-in's connection to one display: paces that display's monitor transactions,
// carries them to the process's DDC back end, and knows whether the display speaks DDC/CI and
// which VCP codes and values its capabilities list. Transactions run on the DDC thread;
// getVcpValues, hasVcpValue and setDelay may be called from any thread.
#include "VcpAnswer.h"

#include <windows.h>

#include <list>
#include <string>

namespace VMK {

class IDdcChannel {
public:
    virtual ~IDdcChannel() = default;

    // Opens the back end for the channels of all displays (counted); true when it is open.
    virtual bool open() = 0;
    virtual bool close() = 0;
    // Set VCP Feature; only the low 16 bits of `value` travel.
    virtual bool setVcp(int code, int value) = 0;
    // Get VCP Feature; the outputs are 0 when the read fails.
    virtual bool getVcp(int code, int& type, int& maximum, int& current) = 0;
    virtual bool sendRaw(const BYTE* bytes, int length) = 0;
    virtual bool receiveRaw(BYTE* buffer, int* length) = 0;
    // Whether the capabilities list `code`; when they do and `values` is given, it receives the
    // values listed for the code (empty for a code listed without values). False, with
    // `values` untouched, for an unlisted code or a display without DDC/CI.
    virtual bool getVcpValues(int code, std::list<int>* values) = 0;
    // Whether the capabilities list `value` for `code`.
    virtual bool hasVcpValue(int code, int value) = 0;
    // The next transaction waits `milliseconds` counted from now.
    virtual void setDelay(int milliseconds) = 0;
    // Waits until the next transaction may start.
    virtual void waitDelay() = 0;
    // The display id.
    virtual int getDisplay() = 0;
    // The model the capabilities name ("model(...)"), empty when they name none; also
    // returned.
    virtual std::wstring getCapabilityModel(std::wstring& model) = 0;

    // Get VCP Feature, telling what it came to; the outputs are 0 unless a value came. A code the
    // monitor answers as one it does not have is no longer listed.
    virtual VcpAnswer readVcp(int code, int& type, int& maximum, int& current) = 0;
    // The MCCS version the display speaks (major << 8 | minor): as it answers VCP 0xDF, else as
    // its capabilities name it, else 2.1; 0 for a display without DDC/CI.
    virtual int mccsVersion() = 0;
    // One look at whether the monitor shows now that it speaks DDC/CI, for a display found
    // without it: a read of its MCCS version that the monitor answers in any way.
    virtual bool showsDdcCiNow() = 0;
    // One question of whether a monitor busy after a write answers again: a read of its MCCS
    // version, of its brightness for a monitor that does not send its version. What it came to.
    virtual VcpAnswer askWhetherAnswering() = 0;
};

} // namespace VMK
