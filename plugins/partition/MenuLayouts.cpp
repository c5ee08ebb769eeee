/*
 * Extends the layout menu with three further custom rows, and picks which menu rows a monitor
 * model offers. extendedRows copies kLayoutMenuRows up to its terminator and slips the rows for 29
 * to 31 in just before the factory row. modelLayoutRows chooses its row list from substrings of
 * the monitor's name.
 */
#include "MenuLayouts.h"

#include "IDesktopPartition.h"

#include <array>
#include <vector>

namespace VMK {
namespace {

// Rows of the layout menu, counted from 1 as the menu shows them.
constexpr std::array<int, 19> kWideModelRows{1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
// Row numbers index kLayoutMenuRows from 1: row 1 is layout 0 and row 21 is custom 9. These rows
// leave out layouts 23, 24, 3, 20, 27, 25, 26, 4 and the factory layout; the wide list leaves out
// only 23, 24 and factory.
constexpr std::array<int, 13> kOtherModelRows{1, 2, 5, 6, 9, 13, 14, 15, 16, 17, 18, 19, 21};

constexpr LayoutMenuRow kFurtherCustomRows[] = {
    {29, L"deskpart_custom1_off.ico", L"deskpart_custom1_off.ico", 13335},
    {30, L"deskpart_custom2_off.ico", L"deskpart_custom2_off.ico", 13336},
    {31, L"deskpart_custom3_off.ico", L"deskpart_custom3_off.ico", 13337},
};

const std::vector<LayoutMenuRow>& extendedRows()
{
    static const std::vector<LayoutMenuRow> rows = [] {
        std::vector<LayoutMenuRow> table;
        // Stops at the row whose command is 0, so the terminator is never copied.
        for (const LayoutMenuRow* row = kLayoutMenuRows; row->command != 0; ++row) {
            // The result ends ..., 9, 29, 30, 31, 10.
            if (row->layout == IDesktopPartition::kFactoryLayout)
                table.insert(table.end(), std::begin(kFurtherCustomRows), std::end(kFurtherCustomRows));
            table.push_back(*row);
        }
        return table;
    }();
    return rows;
}

// A case-sensitive substring test.
bool names(const std::wstring& name, const wchar_t* part)
{
    return name.find(part) != std::wstring::npos;
}

} // namespace

bool findLayoutRow(int layout, LayoutMenuRow& row)
{
    for (const LayoutMenuRow& candidate : extendedRows()) {
        // The first match wins; on no match `row` is left as it was.
        if (candidate.layout == layout) {
            row = candidate;
            return true;
        }
    }
    return false;
}

std::vector<LayoutMenuRow> modelLayoutRows(const std::wstring& monitorName, bool jytOnly)
{
    // "JYT" always selects the wide rows; "KZP" selects them only when jytOnly is false.
    const bool wide = names(monitorName, L"JYT") || (!jytOnly && names(monitorName, L"KZP"));
    std::vector<LayoutMenuRow> rows;
    if (wide) {
        for (int number : kWideModelRows)
            rows.push_back(kLayoutMenuRows[number - 1]);
    } else {
        for (int number : kOtherModelRows)
            rows.push_back(kLayoutMenuRows[number - 1]);
    }
    return rows;
}

} // namespace VMK
