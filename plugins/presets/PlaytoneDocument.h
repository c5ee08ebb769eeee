#pragma once
// The colour-mode settings file (".txml"): one root "Playtone" and, in it, one element per
// control of the brand's colour modes in a fixed order, colour mode first, each with "key" (the
// VCP code) and "value":
//   <Playtone><PlaytoneMode key="220" value="11"/><Brightness key="16" value="80"/>...</Playtone>
#include <pugixml.hpp>

#include <array>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace VMK {

struct PlaytoneControl {
    int code;
    const char* element;
};

// The fifteen controls in file and write order: the colour mode first, so that the monitor
// switches to the saved mode before its settings are written.
extern const std::array<PlaytoneControl, 15> kPlaytoneControls;

// The value in the high 16 bits, the code in the low 16 bits; the value must fit 16 bits.
int packPlaytoneValue(int code, int value);
int packedCode(int packed);
int packedValue(int packed);

// One element per control that `values` (code -> value) holds, in table order.
void buildPlaytoneFile(const std::map<int, int>& values, pugi::xml_document& document);

// A value the file gives for a control of the table, not yet checked against the monitor.
struct PlaytoneFileValue {
    int code;        // a code of the table
    long long value; // as the file writes it
};

// The file's values of the table's controls, in table order; elements are matched by their
// "key" whatever their names, and a later key replaces an earlier one. Every element left out
// is named in `skipped` with the reason: no "key" or no "value", a key or value that is not a
// whole decimal number, a key that is no control of the table. False when the first element
// is not "Playtone".
bool readPlaytoneFile(const pugi::xml_document& document, std::list<PlaytoneFileValue>& values,
                      std::vector<std::wstring>& skipped);

} // namespace VMK
