// COM initialisation per thread. No COM objects live on this machine; the counts are kept
// so that the answers (S_OK, S_FALSE, RPC_E_CHANGED_MODE) are Windows' own, and the machine
// sees which threads have COM initialised.
#include <objbase.h>

#include <sim/ProcessSettings.h>

namespace {

struct ThreadCom {
    int count = 0;
    DWORD model = 0; // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED
};

thread_local ThreadCom t_com;

sim::ProcessSettings& settings()
{
    return sim::Machine::current().component<sim::ProcessSettings>();
}

} // namespace

HRESULT WINAPI CoInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD coInit)
{
    constexpr DWORD kKnown = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;
    if (coInit & ~kKnown)
        return E_INVALIDARG;
    const DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (t_com.count > 0 && t_com.model != model)
        return RPC_E_CHANGED_MODE;
    if (t_com.count++ > 0)
        return S_FALSE;
    t_com.model = model;
    settings().changeComThreads(+1);
    return S_OK;
}

void WINAPI CoUninitialize()
{
    if (t_com.count == 0)
        return;
    if (--t_com.count == 0)
        settings().changeComThreads(-1);
}
