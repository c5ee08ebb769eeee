#pragma once
// What became of a write of a display preset file.
#include <windows.h>

namespace VMK {

enum class PresetFileWrite {
    Written,
    Waiting,  // another program holds the file: the change waits in memory and is tried again
    ReadOnly, // the file or its folder may not be written
    DiskFull,
    Failed,   // no set, no file name, or another failure of the write
};

// The outcome of a write that failed with this Windows error.
inline PresetFileWrite presetFileWriteOf(DWORD error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return PresetFileWrite::Waiting;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return PresetFileWrite::ReadOnly;
    case ERROR_DISK_FULL:
        return PresetFileWrite::DiskFull;
    default:
        return PresetFileWrite::Failed;
    }
}

} // namespace VMK
