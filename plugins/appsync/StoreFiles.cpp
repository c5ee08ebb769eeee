#include "StoreFiles.h"

#include <FrameworkTrace.h>

namespace VMK {
namespace {

constexpr LONGLONG kLargestFile = 64LL * 1024 * 1024;
// Another program (a virus scanner, a backup, an indexer) may hold the file open for a moment
// without letting it be replaced: the replace is tried again for half a second, so that a
// glance at the file does not lose the change being saved.
constexpr int kReplaceTries = 11;
constexpr DWORD kReplacePauseMs = 50;

// Moves the new file over the old one, waiting out another program's hold on it.
bool replaceWithFresh(const std::wstring& fresh, const std::wstring& path)
{
    for (int tried = 1;; ++tried) {
        if (MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if (tried == kReplaceTries || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED))
            return false;
        Sleep(kReplacePauseMs);
    }
}

} // namespace

bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& bytes, DWORD& error)
{
    bytes.clear();
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= kLargestFile;
    error = ok ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
    if (ok && size.QuadPart > 0) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
        if (!ok) {
            error = GetLastError();
            bytes.clear();
        }
    }
    CloseHandle(file);
    return ok;
}

bool ReplaceFileWith(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    const std::wstring fresh = path + L".new";
    const HANDLE file =
        CreateFileW(fresh.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        traceError(L"[AppSync] cannot create %s (%u)\n", fresh.c_str(), static_cast<unsigned>(error));
        SetLastError(error);
        return false;
    }
    DWORD written = 0;
    SetLastError(ERROR_SUCCESS);
    const bool complete = bytes.empty() ||
                          (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                           written == bytes.size());
    const bool flushed = complete && FlushFileBuffers(file);
    // A short write without an error code is a disk that took no more.
    const DWORD writeError = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_DISK_FULL;
    CloseHandle(file);
    if (flushed && replaceWithFresh(fresh, path))
        return true;
    const DWORD error = flushed ? GetLastError() : writeError;
    traceError(L"[AppSync] cannot write %s (%u)\n", path.c_str(), static_cast<unsigned>(error));
    DeleteFileW(fresh.c_str());
    // The caller tells the person why: a full disk, a read-only file, another program's hold.
    SetLastError(error);
    return false;
}

} // namespace VMK
