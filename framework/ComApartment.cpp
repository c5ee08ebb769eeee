#include "ComApartment.h"

#include <windows.h>
#include <objbase.h>

namespace VMK {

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

} // namespace VMK
