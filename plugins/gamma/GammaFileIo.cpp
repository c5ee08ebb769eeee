/*
 * Builds the path of a display's file, reads the start of such a file, and replaces it through a
 * sibling "<path>.new" file, all with the Win32 file API. A read stops at the caller's limit. The
 * rename over the target happens only after the whole write and the close have succeeded.
 */
#include "GammaFileIo.h"

#include <DebugPrint.h>
#include <PathComponent.h>

#include <windows.h>

namespace VMK {

std::wstring gammaFilePath(const std::wstring& folder, const std::wstring& uid, const wchar_t* suffix)
{
    return folder + L"\\" + safePathComponent(uid) + suffix;
}

bool readFileStart(const std::wstring& path, std::uint32_t maxBytes, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    // Share mode 0: while the read runs, no other handle can open the file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bytes.resize(maxBytes);
    DWORD total = 0;
    bool ok = true;
    // A read may come back short before the end; go on until the end or the limit.
    while (total < maxBytes) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + total, maxBytes - total, &got, nullptr)) {
            ok = false;
            break;
        }
        // A read that succeeds with zero bytes marks the end of the file.
        if (got == 0)
            break;
        total += got;
    }
    CloseHandle(file);
    // After a failed read the caller gets no bytes, not the part read so far.
    bytes.resize(ok ? total : 0);
    return ok;
}

bool replaceFileWith(const std::wstring& path, const std::uint8_t* bytes, std::uint32_t size)
{
    const std::wstring fresh = path + L".new";
    // CREATE_ALWAYS truncates any ".new" file left by an earlier failed attempt.
    HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DebugPrint(L"GDI_Plugin: %s cannot be created: %lu\n", fresh.c_str(), GetLastError());
        return false;
    }
    DWORD written = 0;
    const bool wrote = WriteFile(file, bytes, size, &written, nullptr) && written == size;
    // The write error is taken before CloseHandle, which may change the last error.
    const DWORD writeError = wrote ? ERROR_SUCCESS : GetLastError();
    const bool closed = CloseHandle(file) != FALSE;
    if (!wrote || !closed) {
        DebugPrint(L"GDI_Plugin: %s could not be written: %lu\n", fresh.c_str(), writeError);
        DeleteFileW(fresh.c_str());
        return false;
    }
    // Write-through returns only after the rename is flushed; on failure the old file stays as it
    // was.
    if (!MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DebugPrint(L"GDI_Plugin: %s could not replace %s: %lu\n", fresh.c_str(), path.c_str(), GetLastError());
        DeleteFileW(fresh.c_str());
        return false;
    }
    return true;
}

} // namespace VMK
