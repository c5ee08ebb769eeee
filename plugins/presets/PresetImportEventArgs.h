#pragma once
// The end of a preset import on the preset plug-in's thread, published by plug-in 5 under
// "import_job_completed", with how many of the file's presets the monitor had no room for.
#include <DataEventArgs.h>

#include <cstddef>

namespace VMK {

class PresetImportEventArgs : public DataEventArgs {
public:
    static constexpr const wchar_t* kKey = L"import_job_completed";

    PresetImportEventArgs() : DataEventArgs(kKey) {}

    size_t left = 0; // readable presets the caps of the monitor's presets left out
};

} // namespace VMK
