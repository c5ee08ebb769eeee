#pragma once
// The DDC/CI plug-in's synchronous channel operations, for the jobs that run on its DDC
// thread. Every call made on another thread, while the plug-in is not running, or for a
// display without DDC/CI answers false without touching the monitor or the outputs. Display 0
// stands for the current display. Never deleted through this interface.
#include <windows.h>

namespace VMK {

class IMccs {
public:
    virtual bool open(int display) = 0;
    virtual bool close(int display) = 0;
    virtual bool setVcp(int display, int code, int value) = 0;
    virtual bool getVcp(int display, int code, int& type, int& maximum, int& current) = 0;
    virtual bool sendRaw(int display, const BYTE* bytes, int length) = 0;
    virtual bool receiveRaw(int display, BYTE* buffer, int* length) = 0;
    // The display's next transaction waits `milliseconds` from now.
    virtual bool setDelay(int display, int milliseconds) = 0;

protected:
    ~IMccs() = default;
};

} // namespace VMK
