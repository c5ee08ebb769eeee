#pragma once
// What became of a change of the person's data or settings: written; waiting, because another
// program holds the file (the change is kept beside the file, or only in memory when that side
// file could not be written either, and is tried again); or refused by the system, with its error
// code (a read-only file, a full disk, a settings store that takes no change). A caller that drops
// the answer does not build: the person must hear when a change did not reach the disk.
#include <windows.h>

#include <string>

namespace VMK {

enum class SaveOutcome {
    Written,
    Waiting,         // kept in the side file beside the held file, so it outlives the process
    WaitingInMemory, // the side file could not be written either: lost if the process ends
    Refused,
};

struct [[nodiscard]] SaveAnswer {
    SaveOutcome outcome = SaveOutcome::Written;
    DWORD error = ERROR_SUCCESS; // the system's reason of a refusal or of a wait

    static SaveAnswer written() { return {SaveOutcome::Written, ERROR_SUCCESS}; }
    static SaveAnswer waiting() { return {SaveOutcome::Waiting, ERROR_SHARING_VIOLATION}; }
    static SaveAnswer waitingInMemory() { return {SaveOutcome::WaitingInMemory, ERROR_SHARING_VIOLATION}; }
    static SaveAnswer refused(DWORD error) { return {SaveOutcome::Refused, error}; }
    // The answer of a settings write that reported only success or failure, with the thread's
    // last error as the reason of a failure.
    static SaveAnswer of(bool stored, DWORD error)
    {
        return stored ? written() : refused(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
    }

    bool isWritten() const noexcept { return outcome == SaveOutcome::Written; }
    // Either form of waiting: the change is not on disk yet but has not been given up.
    bool isWaiting() const noexcept
    {
        return outcome == SaveOutcome::Waiting || outcome == SaveOutcome::WaitingInMemory;
    }
    bool isRefused() const noexcept { return outcome == SaveOutcome::Refused; }
    explicit operator bool() const noexcept { return isWritten(); }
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
