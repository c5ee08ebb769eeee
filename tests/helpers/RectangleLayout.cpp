// A plain Win32 console program that includes <windows.h> before the C++ standard headers, as
// any Windows program may, and uses the rectangle helpers with std::min and std::max beside them.
//
//   rectangle_layout <left,top,right,bottom> <left,top,right,bottom> <x,y>
//
// Prints the two rectangles' intersection and union, whether the point lies in each, and the
// larger side of the union. Exit codes: 0 printed, 1 wrong arguments.
#include <windows.h>

#include <string>
#include <algorithm>

#include <cstdio>
#include <cwchar>

namespace {

bool readRect(const wchar_t* text, RECT& rect)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (std::swscanf(text, L"%d,%d,%d,%d", &left, &top, &right, &bottom) != 4)
        return false;
    return SetRect(&rect, left, top, right, bottom) != FALSE;
}

std::string describe(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    RECT first{};
    RECT second{};
    POINT point{};
    if (argc != 4 || !readRect(argv[1], first) || !readRect(argv[2], second) ||
        std::swscanf(argv[3], L"%d,%d", &point.x, &point.y) != 2)
        return 1;
    RECT overlap{};
    const BOOL overlaps = IntersectRect(&overlap, &first, &second);
    RECT both{};
    UnionRect(&both, &first, &second);
    const LONG largerSide = std::max(both.right - both.left, both.bottom - both.top);
    const LONG smallerSide = std::min(both.right - both.left, both.bottom - both.top);
    std::printf("intersection %s %s\n", overlaps ? "yes" : "no", describe(overlap).c_str());
    std::printf("union %s sides %d %d\n", describe(both).c_str(), static_cast<int>(largerSide),
                static_cast<int>(smallerSide));
    std::printf("point in first %d second %d\n", PtInRect(&first, point) ? 1 : 0, PtInRect(&second, point) ? 1 : 0);
    return 0;
}
