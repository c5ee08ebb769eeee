#pragma once
// What became of a write of a display's preset file, published by plug-in 5 under
// "preset_file_outcome": after every write a person's change asked for (a saved, deleted or
// imported preset, the default preset), and when a later try changed what the file's changes
// wait for (written once the file is free). The page of that display tells it.
#include "PresetSaveRefusedEventArgs.h"

#include <DataEventArgs.h>
#include <SaveAnswer.h>

namespace VMK {

class PresetFileEventArgs : public DataEventArgs {
public:
    static constexpr const wchar_t* kKey = L"preset_file_outcome";

    PresetFileEventArgs(int display, SaveAnswer answer) : DataEventArgs(kKey), display(display), answer(answer) {}

    // Why a write did not reach the file, as the pages name it (a save's refusal too): one of
    // PresetSaveRefusedEventArgs' reasons.
    static const wchar_t* reasonOf(const SaveAnswer& answer)
    {
        if (answer.isWaiting())
            return PresetSaveRefusedEventArgs::kWaiting;
        switch (answer.error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return PresetSaveRefusedEventArgs::kReadOnly;
        case ERROR_DISK_FULL:
            return PresetSaveRefusedEventArgs::kDiskFull;
        default:
            return PresetSaveRefusedEventArgs::kNotWritten;
        }
    }

    int display;       // the display id whose file it is
    SaveAnswer answer; // written, waiting (beside the file or in memory only), or refused
};

} // namespace VMK
