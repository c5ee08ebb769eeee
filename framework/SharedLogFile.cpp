#include "SharedLogFile.h"

#include "Utf16Le.h"

#include <windows.h>

#include <mutex>
#include <string>

namespace VMK::SharedLogFile {
namespace {

enum class Encoding { Utf16Le, Narrow };

std::mutex& fileLock()
{
    // Never destroyed: threads may still log while the process exits.
    static auto* lock = new std::mutex;
    return *lock;
}

// The encoding the file begins with; `empty` for a file that is missing or has no text yet.
Encoding encodingOf(const wchar_t* path, Encoding empty)
{
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return empty;
    unsigned char first[2] = {};
    DWORD read = 0;
    const BOOL readOk = ReadFile(file, first, sizeof first, &read, nullptr);
    CloseHandle(file);
    if (!readOk || read == 0)
        return empty;
    // Lines begin with the digits of their stamp: in UTF-16LE the second byte is 0, in 8-bit text
    // it never is. A byte-order mark says UTF-16LE too.
    const bool utf16 = read == 2 && (first[1] == 0 || (first[0] == 0xFF && first[1] == 0xFE));
    return utf16 ? Encoding::Utf16Le : Encoding::Narrow;
}

std::wstring widen(std::string_view text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string narrow(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// With fileLock() held.
void appendBytes(const wchar_t* path, const std::string& bytes)
{
    // Append-only access makes every write land at the end of the file, and sharing lets other
    // writers (other processes logging to the same file) in meanwhile.
    const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    // One write per line keeps it whole even beside another process.
    if (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        FlushFileBuffers(file);
    CloseHandle(file);
}

} // namespace

void append(const wchar_t* path, std::wstring_view line)
{
    std::lock_guard guard(fileLock());
    appendBytes(path, encodingOf(path, Encoding::Utf16Le) == Encoding::Utf16Le ? EncodeUtf16Le(line) : narrow(line));
}

void append(const wchar_t* path, std::string_view line)
{
    std::lock_guard guard(fileLock());
    appendBytes(path, encodingOf(path, Encoding::Narrow) == Encoding::Narrow ? std::string(line)
                                                                             : EncodeUtf16Le(widen(line)));
}

} // namespace VMK::SharedLogFile
