#pragma once
// Which layouts the partition's menus offer: the layout menu's rows extended by the three
// further custom sets, and the shorter lists of the brand's models that do not take the
// application key.
#include "LayoutTables.h"

#include <string>
#include <vector>

namespace VMK {

// The first row of the layout menu, with custom sets 1 to 3 before the factory layout, that
// has the layout; false when none has.
bool findLayoutRow(int layout, LayoutMenuRow& row);
// The rows of the layout menu offered for a model of that name, in menu order. `jytOnly`
// leaves the "KZP" models with the other names' list.
std::vector<LayoutMenuRow> modelLayoutRows(const std::wstring& monitorName, bool jytOnly = false);

} // namespace VMK
