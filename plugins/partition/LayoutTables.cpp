/*
 * Holds the zone fractions of the fixed layouts, and the layout menu's rows. Each zone is four
 * fractions of the work area read as left, top, right and bottom, as layout 1's halves {0,0,0.5,1}
 * and {0.5,0,1,1} show. The brand's tables start as a copy of the base tables and then replace or
 * add layouts. Lookups copy a whole table into the caller's list.
 */
#include "LayoutTables.h"

#include <map>

namespace VMK {

namespace {

// The single-precision thirds; 0.33, 0.66, 0.67, 0.17 and 0.83 below are the floats nearest
// those decimals, and each boundary uses the same float on both sides, so that zones tile.
constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;

// The base tables cover ids 0 to 8, 11, 12, 18 to 22, 27 and 28. Any other id, including custom 9
// and factory 10, finds nothing here.
const std::map<int, ZoneList>& baseTables()
{
    // Zones are listed column by column: layout 4 gives top-left, bottom-left, top-right, then
    // bottom-right. Layout 5 gives the left half first, then the right top and right bottom.
    static const std::map<int, ZoneList> tables = {
        {0, {{0, 0, 1, 1}}},
        {1, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}},
        {2, {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}}},
        {3, {{0, 0, kThird, 1}, {kThird, 0, kTwoThirds, 1}, {kTwoThirds, 0, 1, 1}}},
        {4, {{0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}}},
        {5, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}}},
        {6, {{0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 1}}},
        {7, {{0, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}}},
        {8, {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 1, 1}}},
        {11, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, kThird}, {0.5f, kThird, 1, kTwoThirds}, {0.5f, kTwoThirds, 1, 1}}},
        {12, {{0, 0, 0.5f, kThird}, {0, kThird, 0.5f, kTwoThirds}, {0, kTwoThirds, 0.5f, 1}, {0.5f, 0, 1, 1}}},
        {18, {{0, 0, 0.25f, 0.5f}, {0, 0.5f, 0.25f, 1}, {0.25f, 0, 1, 1}}},
        {19, {{0, 0, 0.75f, 0.5f}, {0, 0.5f, 0.75f, 1}, {0.75f, 0, 1, 1}}},
        {20, {{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}}},
        {21, {{0, 0, 0.75f, 1}, {0.75f, 0, 1, 1}}},
        {22, {{0, 0, 0.25f, 1}, {0.25f, 0, 1, 1}}},
        {27, {{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 0.5f}, {0.75f, 0.5f, 1, 1}}},
        {28, {{0, 0, 0.25f, 0.5f}, {0, 0.5f, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}}},
    };
    return tables;
}

const std::map<int, ZoneList>& brandTables()
{
    // Built once from a copy, so the base tables stay as they are.
    static const std::map<int, ZoneList> tables = [] {
        std::map<int, ZoneList> brand = baseTables();
        // Layouts 15, 17 and 23 to 25 use the decimal boundaries, while 26 uses the exact thirds
        // shared with layout 3.
        brand[15] = {{0, 0, 0.33f, 1}, {0.33f, 0, 1, 1}};
        brand[16] = {{0, 0, 0.17f, 1}, {0.17f, 0, 0.83f, 1}, {0.83f, 0, 1, 1}};
        brand[17] = {{0, 0, 0.67f, 1}, {0.67f, 0, 1, 1}};
        // Replaces the base 18, a left quarter split top and bottom beside a full-height right
        // part, with a full-height left quarter and a right three quarters split top and bottom.
        brand[18] = {{0, 0, 0.25f, 1}, {0.25f, 0, 1, 0.5f}, {0.25f, 0.5f, 1, 1}};
        brand[23] = {{0, 0, 0.33f, 1}, {0.33f, 0, 1, 0.5f}, {0.33f, 0.5f, 1, 1}};
        brand[24] = {{0, 0, 0.67f, 0.5f}, {0, 0.5f, 0.67f, 1}, {0.67f, 0, 1, 1}};
        // Six cells, three columns of two rows, listed column by column with boundaries at 0.33
        // and 0.66.
        brand[25] = {{0, 0, 0.33f, 0.5f}, {0, 0.5f, 0.33f, 1}, {0.33f, 0, 0.66f, 0.5f},
                     {0.33f, 0.5f, 0.66f, 1}, {0.66f, 0, 1, 0.5f}, {0.66f, 0.5f, 1, 1}};
        brand[26] = {{0, 0, kThird, 1}, {kThird, 0, kTwoThirds, 1}, {kTwoThirds, 0, 1, 0.5f}, {kTwoThirds, 0.5f, 1, 1}};
        return brand;
    }();
    return tables;
}

bool fractionsOf(const std::map<int, ZoneList>& tables, int layout, ZoneList& zones)
{
    // Cleared first, so an unknown id leaves the list empty as well as answering false.
    zones.clear();
    const auto found = tables.find(layout);
    if (found == tables.end())
        return false;
    zones = found->second;
    return true;
}

} // namespace

bool baseLayoutFractions(int layout, ZoneList& zones)
{
    return fractionsOf(baseTables(), layout, zones);
}

bool brandLayoutFractions(int layout, ZoneList& zones)
{
    return fractionsOf(brandTables(), layout, zones);
}

// Twenty-two rows in menu order, which is not id order, then the terminator. For example, layout 3
// sends 13316 on monitor 0 and 13376 on monitor 2. The factory row uses one icon for both states.
const LayoutMenuRow kLayoutMenuRows[23] = {
    {0, L"deskpart_full_on.ico", L"deskpart_full_off.ico", 13313},
    {1, L"deskpart_vert_on.ico", L"deskpart_vert_off.ico", 13314},
    {23, L"deskpart_vert_split_right_2_on.ico", L"deskpart_vert_split_right_2.ico", 13333},
    {24, L"deskpart_vert_split_left_2_on.ico", L"deskpart_vert_split_left_2.ico", 13334},
    {18, L"deskpart_one_to_three_split_right_on.ico", L"deskpart_one_to_three_split_right_off.ico", 13325},
    {19, L"deskpart_three_to_one_split_left_on.ico", L"deskpart_three_to_one_split_left_off.ico", 13327},
    {3, L"deskpart_triple_on.ico", L"deskpart_triple_off.ico", 13316},
    {20, L"deskpart_quad_on.ico", L"deskpart_quad_off.ico", 13328},
    {28, L"deskpart_vert_4_split_left_on.ico", L"deskpart_vert_4_split_left_off.ico", 13330},
    {27, L"deskpart_vert_4_split_right_on.ico", L"deskpart_vert_4_split_right_off.ico", 13331},
    {25, L"deskpart_6_split_on.ico", L"deskpart_6_split_off.ico", 13329},
    {26, L"deskpart_triple_split_right_on.ico", L"deskpart_triple_split_right_off.ico", 13332},
    {21, L"deskpart_three_to_one_on.ico", L"deskpart_three_to_one_off.ico", 13326},
    {22, L"deskpart_one_to_three_on.ico", L"deskpart_one_to_three_off.ico", 13324},
    {6, L"deskpart_vert_split_left_on.ico", L"deskpart_vert_split_left_off.ico", 13319},
    {5, L"deskpart_vert_split_right_on.ico", L"deskpart_vert_split_right_off.ico", 13318},
    {2, L"deskpart_hor_on.ico", L"deskpart_hor_off.ico", 13315},
    {7, L"deskpart_hor_split_bot_on.ico", L"deskpart_hor_split_bot_off.ico", 13320},
    {8, L"deskpart_hor_split_top_on.ico", L"deskpart_hor_split_top_off.ico", 13321},
    {4, L"deskpart_four_split_on.ico", L"deskpart_four_split_off.ico", 13317},
    {9, L"deskpart_custom_on.ico", L"deskpart_custom_off.ico", 13322},
    {10, L"deskpart_factory_default.ico", L"deskpart_factory_default.ico", 13323},
    {-1, L"", L"", 0},
};

} // namespace VMK
