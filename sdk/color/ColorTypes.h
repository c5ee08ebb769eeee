#pragma once
// The value types of the colour-math engine. Matrices and blocks keep the layouts that the
// vendor drivers and the engine's callers exchange by address.
#include <windows.h>

#include <cstdint>

// A 3x3 matrix of doubles, m[row][column].
struct sColorMatrix {
    double m[3][3];
};

// The same in single precision, as drivers and the engine's current colour matrix keep it.
struct sColorFloatMatrix {
    float m[3][3];
};

// X, Y, Z or R, G, B.
struct sColorVector {
    double v[3];
};

// Chromaticities x, y of red, green, blue and white.
struct sXyRecord {
    float redX, redY;
    float greenX, greenY;
    float blueX, blueY;
    float whiteX, whiteY;
};

// x, y and Y of one colour.
struct sXyY {
    float x, y, Y;
};

// x, y, Y of red, green, blue and white.
struct sXyYBlock {
    sXyY red, green, blue, white;
};

// Three channels of 256 levels each, red first: the layout of a GDI device gamma ramp.
struct sGammaRamp {
    WORD channel[3][256];
};

static_assert(sizeof(sColorMatrix) == 72 && sizeof(sColorFloatMatrix) == 36, "matrix layouts");
static_assert(sizeof(sXyRecord) == 32 && sizeof(sXyYBlock) == 48, "primaries layouts");
static_assert(sizeof(sGammaRamp) == 3 * 256 * 2, "a device gamma ramp is 3 x 256 16-bit values");
