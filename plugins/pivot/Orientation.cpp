/*
 * Pure translations between the orientation numberings; a value outside a table gets a default
 * instead of an error.
 */
#include "Orientation.h"

namespace VMK::Orientation {

int angleOfMccsValue(int value)
{
    return value >= 1 && value <= 4 ? (value - 1) * 90 : 0;
}

bool isBrandCode(int value)
{
    return value >= 240 && value <= 243;
}

int angleOfBrandCode(int value)
{
    switch (value) {
    case 243:
        return 90;
    case 242:
        return 180;
    case 240:
        return 270;
    default:
        return 0;
    }
}

int angleOfWindowsIndex(int index)
{
    return index >= 0 && index <= 3 ? index * 90 : 0;
}

int rotationCodeOfAngle(int angle)
{
    switch (angle) {
    case 90:
        return 2;
    case 180:
        return 3;
    case 270:
        return 4;
    default:
        return 1;
    }
}

int windowsIndexOf(unsigned width, unsigned height, unsigned reportedOrientation)
{
    // A portrait mode keeps a reported 1 or 3 and otherwise takes 1; 1080 by 1920 reported as 0
    // gives 1. A landscape mode keeps 2, else 0.
    if (height > width)
        return reportedOrientation == 1 || reportedOrientation == 3 ? static_cast<int>(reportedOrientation) : 1;
    return reportedOrientation == 2 ? 2 : 0;
}

} // namespace VMK::Orientation
