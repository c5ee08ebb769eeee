#pragma once
// What became of a save of the person's application list or filter: written; waiting, because
// another program holds the file (the change stays in memory and is tried again); or refused by
// the system, with its error code (a read-only file, a full disk). A caller that drops the
// answer does not build: the person must hear when a change did not reach the disk.
#include <windows.h>

#include <string>

namespace VMK {

enum class SaveOutcome { Written, Waiting, Refused };

struct [[nodiscard]] SaveAnswer {
    SaveOutcome outcome = SaveOutcome::Written;
    DWORD error = ERROR_SUCCESS; // the system's reason of a refusal

    static SaveAnswer written() { return {SaveOutcome::Written, ERROR_SUCCESS}; }
    static SaveAnswer waiting() { return {SaveOutcome::Waiting, ERROR_SHARING_VIOLATION}; }
    static SaveAnswer refused(DWORD error) { return {SaveOutcome::Refused, error}; }
    explicit operator bool() const noexcept { return outcome == SaveOutcome::Written; }
};

// Whether another program holds the existing file so that it cannot be opened for reading.
bool IsFileHeldByOther(const std::wstring& path);
// The system's error code of opening the file for reading as a store reads it; ERROR_SUCCESS
// when it opens.
DWORD ReadOpenError(const std::wstring& path);
// The answer to a write of `path` that failed with `error`: waiting while another program holds
// the file, else refused with the error.
SaveAnswer FailedWriteAnswer(const std::wstring& path, DWORD error);

} // namespace VMK
