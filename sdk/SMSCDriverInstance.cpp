// The process's one USB-to-I2C bridge driver: made on the first request and deleted by a
// process-exit handler. The handler is registered once the driver exists, after everything the
// driver's making touched, so it runs before any of that is torn down.
#include "SMSCDriver.h"

#include <cstdlib>
#include <mutex>

namespace {

// Guards the instance; making it talks to the service, so a second caller waits for it.
std::mutex g_instanceLock;
CSMSCDriver* g_instance = nullptr;
bool g_exitHandlerRegistered = false;

void DestroyAtExit()
{
    CSMSCDriver::DestroyInstance();
}

} // namespace

CSMSCDriver* CDriver::GetSMSCDriver()
{
    std::lock_guard guard(g_instanceLock);
    if (!g_instance) {
        g_instance = CSMSCDriver::Create();
        if (!g_exitHandlerRegistered)
            g_exitHandlerRegistered = std::atexit(&DestroyAtExit) == 0;
    }
    return g_instance;
}

void CSMSCDriver::DestroyInstance()
{
    CSMSCDriver* instance = nullptr;
    {
        std::lock_guard guard(g_instanceLock);
        instance = g_instance;
        g_instance = nullptr;
    }
    delete instance;
}
