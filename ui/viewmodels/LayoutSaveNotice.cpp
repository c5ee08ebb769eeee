#include "LayoutSaveNotice.h"

namespace VMK {

namespace {

// Why the file did not take the change, and when it will.
std::wstring waitingNotice(DWORD error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return L"The file is in use by another program. The change will be saved when it is free.";
    case ERROR_DISK_FULL:
        return L"The layout could not be saved: the disk is full. The change will be saved when there is room.";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return L"The layout could not be saved: its file or folder cannot be written. The change will be saved "
               L"when it can be.";
    default:
        return L"The layout could not be saved (error " + std::to_wstring(error) +
               L"). The change will be saved when the file can be written.";
    }
}

// The same, when the change could not be kept beside its file either: it lasts only as long as
// the program runs.
std::wstring inMemoryNotice(DWORD error)
{
    const std::wstring keptInMemory = L"the change could not be kept beside it: it waits in memory only and is lost "
                                      L"if Monovue ends before ";
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return L"The file is in use by another program, and " + keptInMemory + L"the file is free.";
    case ERROR_DISK_FULL:
        return L"The layout could not be saved: the disk is full, and " + keptInMemory + L"there is room.";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return L"The layout could not be saved: its file or folder cannot be written, and " + keptInMemory +
               L"it can be.";
    default:
        return L"The layout could not be saved (error " + std::to_wstring(error) + L"), and " + keptInMemory +
               L"the file can be written.";
    }
}

} // namespace

std::wstring layoutSaveNotice(const SaveAnswer& answer)
{
    switch (answer.outcome) {
    case SaveOutcome::Written:
        return L"";
    case SaveOutcome::Waiting:
        return waitingNotice(answer.error);
    case SaveOutcome::WaitingInMemory:
        return inMemoryNotice(answer.error);
    case SaveOutcome::Refused:
        break;
    }
    // The user settings say only that they did not take a value.
    if (answer.error == ERROR_WRITE_FAULT)
        return L"The setting was not saved: the settings could not be stored.";
    return L"The setting was not saved (error " + std::to_wstring(answer.error) + L").";
}

} // namespace VMK
