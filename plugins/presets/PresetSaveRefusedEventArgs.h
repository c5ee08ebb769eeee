#pragma once
// A preset save that did not reach the display's file, published by plug-in 5 under
// "save_job_refused" with why: the page tells the person what became of the preset.
#include <DataEventArgs.h>

namespace VMK {

class PresetSaveRefusedEventArgs : public DataEventArgs {
public:
    static constexpr const wchar_t* kKey = L"save_job_refused";

    // The monitor's presets have no room for another name.
    static constexpr const wchar_t* kFull = L"full";
    // The monitor answered none of the codes a preset holds: an empty preset is no preset.
    static constexpr const wchar_t* kNoValues = L"no_values";
    // The monitor is still being read (its enumeration has not ended): it answers no value yet,
    // and the preset can be saved once it has been read.
    static constexpr const wchar_t* kStillBeingRead = L"still_being_read";
    // Another program holds the file: the preset is kept and written once it is free.
    static constexpr const wchar_t* kWaiting = L"waiting";
    // The file or its folder may not be written.
    static constexpr const wchar_t* kReadOnly = L"read_only";
    static constexpr const wchar_t* kDiskFull = L"disk_full";
    // Any other failure of the write.
    static constexpr const wchar_t* kNotWritten = L"not_written";

    explicit PresetSaveRefusedEventArgs(const wchar_t* why) : DataEventArgs(kKey), reason(why) {}

    const wchar_t* reason; // one of the reasons above
};

} // namespace VMK
