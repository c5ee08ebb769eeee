/*
 * Loads Magnification.dll on first use and calls MagInitialize; m_initialized records that a
 * MagUninitialize is owed. The destructor only frees the library, so the owner calls uninitialize
 * first. The library handle is kept after a failed initialisation, so a retry reuses it.
 */
#include "MagnificationApi.h"

namespace {

using MagnificationCall = BOOL(WINAPI*)();

MagnificationCall entryOf(HMODULE library, const char* name)
{
    return reinterpret_cast<MagnificationCall>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

} // namespace

MagnificationApi::~MagnificationApi()
{
    if (m_library)
        FreeLibrary(m_library);
}

bool MagnificationApi::initialize()
{
    if (m_initialized)
        return true;
    if (!m_library)
        m_library = LoadLibraryW(L"Magnification.dll");
    if (!m_library)
        return false;
    const MagnificationCall initializeCall = entryOf(m_library, "MagInitialize");
    m_initialized = initializeCall && initializeCall();
    return m_initialized;
}

bool MagnificationApi::uninitialize()
{
    if (!m_initialized)
        return true;
    const MagnificationCall uninitializeCall = entryOf(m_library, "MagUninitialize");
    // Cleared before the call, so a refused release is not attempted again.
    m_initialized = false;
    return uninitializeCall && uninitializeCall();
}
