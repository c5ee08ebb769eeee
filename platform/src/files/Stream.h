#pragma once
// A kernel object that ReadFile, WriteFile and FlushFileBuffers reach: files here, and pipes
// or other byte streams of other areas, which derive from Stream to share those calls.
#include "kernel/Kernel.h"

namespace win32::files {

class Stream : public kernel::Object {
public:
    // Each answers ERROR_SUCCESS or the Windows error of the failure. `overlapped` is the
    // caller's OVERLAPPED or null.
    virtual DWORD read(void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped) = 0;
    virtual DWORD write(const void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped) = 0;
    virtual DWORD flush() = 0;
    virtual DWORD fileType() const = 0;
};

} // namespace win32::files
