#pragma once
// The end of a colour-mode settings file's export or import on the preset plug-in's thread,
// published by plug-in 5 under kExportKey or kImportKey so that the page can tell the person
// what came of it.
#include <DataEventArgs.h>

#include <string>

namespace VMK {

class PlaytoneFileEventArgs : public DataEventArgs {
public:
    static constexpr const wchar_t* kExportKey = L"evt.playtone.export";
    static constexpr const wchar_t* kImportKey = L"evt.playtone.import";

    explicit PlaytoneFileEventArgs(const wchar_t* key) : DataEventArgs(key) {}

    bool done = false;   // export: the file was saved; import: the monitor took every value
    std::wstring path;   // export: the file
    std::wstring reason; // export: why it was not saved
    int written = 0;     // import: values the monitor took
    int refused = 0;     // import: values the monitor did not take
};

} // namespace VMK
