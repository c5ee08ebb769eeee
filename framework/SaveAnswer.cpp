/*
 * Tells a write that failed because another program holds the file from one the system refused.
 */
#include "SaveAnswer.h"

namespace VMK {

DWORD ReadOpenError(const std::wstring& path)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

bool IsFileHeldByOther(const std::wstring& path)
{
    const DWORD error = ReadOpenError(path);
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

SaveAnswer FailedWriteAnswer(const std::wstring& path, DWORD error)
{
    // The file is probed too, since the write may have failed with another code while the file was
    // held.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || IsFileHeldByOther(path))
        return SaveAnswer::waiting();
    // ERROR_SUCCESS becomes ERROR_WRITE_FAULT, so a refusal always carries a nonzero reason.
    return SaveAnswer::refused(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
}

} // namespace VMK
