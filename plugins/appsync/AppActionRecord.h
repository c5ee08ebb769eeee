#pragma once
// One application's action name in one context (a display's identity), as the action store
// keeps it in memory. The action files convert it to their little-endian UTF-16 layout.
#include <windows.h>

namespace VMK {

inline constexpr int kAppActionRecordSize = 1204; // the record's size in the action files
inline constexpr int kAppActionTextLength = 300;  // characters of each text field, terminator included

struct AppActionRecord {
    int size = kAppActionRecordSize;
    WCHAR text[kAppActionTextLength] = {}; // internal action name
    WCHAR key[kAppActionTextLength] = {};  // application key
};

} // namespace VMK
