#pragma once
// One synchronised application's record: its colour-mode action, key and display name. This is
// the record in memory; the store's files convert it to their little-endian UTF-16 layout.
#include <windows.h>

namespace VMK {

inline constexpr int kAppTuningRecordSize = 1812; // the record's size in the store's files
inline constexpr int kAppTuningTextLength = 300;  // characters of each text field, terminator included

struct AppTuningRecord {
    int size = 0;   // kAppTuningRecordSize once filled
    int id = 0;     // 1 upwards, unique in the store
    int nopoll = 0; // 0 or 1
    WCHAR action[kAppTuningTextLength] = {};
    WCHAR key[kAppTuningTextLength] = {};
    WCHAR name[kAppTuningTextLength] = {};
};

} // namespace VMK
