// A process that runs only the partition's ownership: it starts the owner thread, creates the
// file named by its argument once it owns the partition, and then waits until it is killed.
#include <DPSync.h>

#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    VMK::DPSync sync;
    if (!sync.startOwnerThread())
        return 3;
    while (!VMK::isPartitionOwner())
        Sleep(10);
    const HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 4;
    CloseHandle(file);
    Sleep(INFINITE);
    return 0;
}
