#pragma once
// The Magnification API, found in Magnification.dll at run time: a machine without the library
// (or a tool chain without its import library) still runs the other utilities.
#include <windows.h>

class MagnificationApi {
public:
    MagnificationApi() = default;
    MagnificationApi(const MagnificationApi&) = delete;
    MagnificationApi& operator=(const MagnificationApi&) = delete;
    ~MagnificationApi();

    // Loads the library and initialises the API; false when either fails.
    bool initialize();
    // Releases the API and the library; false when the API refused to release.
    bool uninitialize();
    // Whether the API is initialised, and so owes a release.
    explicit operator bool() const { return m_initialized; }

private:
    HMODULE m_library = nullptr;
    bool m_initialized = false;
};
