#pragma once
// The argument of a data event: a key text that says what changed. Publishers derive classes
// that add fields; handlers find them by a run-time cast.
#include <string>

namespace VMK {

// The displays plug-in's keys for "the set of displays changed" and "a display's setting
// changed"; shared so that publishers and subscribers compare the same text.
extern const wchar_t* const kConfigChangedKey;
extern const wchar_t* const kSettingChangedKey;

class DataEventArgs {
public:
    explicit DataEventArgs(std::wstring key) : key(std::move(key)) {}
    virtual ~DataEventArgs() = default;

    // What changed, for example "ConfigChanged" or "vcp16".
    std::wstring key;
};

} // namespace VMK
