#include "ComApartment.h"

#include <windows.h>
#if __has_include(<objbase.h>)
#include <objbase.h>
#define VMK_HAS_COM 1
#endif

namespace VMK {

// A build whose Win32 layer has no COM runs its job threads without an apartment.
#ifdef VMK_HAS_COM
ComApartment::ComApartment()
{
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already initialised on this thread, which still owes one CoUninitialize.
    m_initialized = SUCCEEDED(result);
    if (!m_initialized)
        OutputDebugStringW(L"VMK: COM initialisation of a job thread failed\n");
}

ComApartment::~ComApartment()
{
    if (m_initialized)
        CoUninitialize();
}
#else
ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;
#endif

} // namespace VMK
