#pragma once
// Manufacturer names of the PnP vendor codes that monitors carry in their EDID.
#include <string>

namespace VMK {

class PnpVendorTable {
public:
    // One row: a three-letter code and an 8-bit name, each zero-terminated in a fixed field.
    struct Row {
        char code[4];
        char name[20];
    };
    static_assert(sizeof(Row) == 24, "a vendor row is 24 bytes");

    static constexpr int kRowCount = 105;

    // The name of the code (exact, case-sensitive match); the code itself when no row has it.
    static std::wstring nameOf(const std::wstring& code);

    // The rows; the last one is empty and ends every search.
    static const Row kRows[kRowCount];
};

} // namespace VMK
