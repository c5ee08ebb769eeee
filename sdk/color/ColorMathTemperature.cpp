// Correlated colour temperature by Robertson's method.
#include "ColorMathDisplay.h"

#include <cfloat>
#include <cmath>
#include <iterator>

namespace {

// Robertson's isotemperature lines: reciprocal temperature (1/K), the Planckian locus point
// u, v and the line's slope t. The first row stands for infinite temperature.
struct Isotherm {
    double r, u, v, t;
};

// Using DBL_MIN rather than 0 in the first row keeps the final reciprocal finite. Interpolating
// exactly at that row gives about 4.5e307 K instead of a division by zero.
constexpr Isotherm kIsotherms[] = {
    {DBL_MIN, 0.18006, 0.26352, -0.24341}, {1e-05, 0.18066, 0.26589, -0.25479},
    {2e-05, 0.18133, 0.26846, -0.26876},   {3e-05, 0.18208, 0.27119, -0.28539},
    {4e-05, 0.18293, 0.27407, -0.3047},    {5e-05, 0.18388, 0.27709, -0.32675},
    {6e-05, 0.18494, 0.28021, -0.35156},   {7e-05, 0.18611, 0.28342, -0.37915},
    {8e-05, 0.1874, 0.28668, -0.40955},    {9e-05, 0.1888, 0.28997, -0.44278},
    {0.0001, 0.19032, 0.29326, -0.47888},  {0.000125, 0.19462, 0.30141, -0.58204},
    {0.00015, 0.19962, 0.30921, -0.70471}, {0.000175, 0.20525, 0.31647, -0.84901},
    {0.0002, 0.21142, 0.32312, -1.0182},   {0.000225, 0.21807, 0.32909, -1.2168},
    {0.00025, 0.22511, 0.33439, -1.4512},  {0.000275, 0.23247, 0.33904, -1.7298},
    {0.0003, 0.2401, 0.34308, -2.0637},    {0.000325, 0.24792, 0.34655, -2.4681},
    {0.00035, 0.25591, 0.34951, -2.9641},  {0.000375, 0.264, 0.352, -3.5814},
    {0.0004, 0.27218, 0.35407, -4.3633},   {0.000425, 0.28039, 0.35577, -5.3762},
    {0.00045, 0.28863, 0.35714, -6.7262},  {0.000475, 0.29685, 0.35823, -8.5955},
    {0.0005, 0.30505, 0.35907, -11.324},   {0.000525, 0.3132, 0.35968, -15.628},
    {0.00055, 0.32129, 0.36011, -23.325},  {0.000575, 0.32931, 0.36038, -40.77},
    {0.0006, 0.33724, 0.36051, -116.45},
};

} // namespace

// Returns 0 and writes kelvin on success. It returns -1 and leaves kelvin unwritten for a null
// pointer, for a colour with X, Y and Z all below 1e-20, or for one whose distance never changes
// sign across the 31 isotherms.
int ColorMathDisplay::ComputeCct(const sColorVector* xyz, double* kelvin)
{
    if (!xyz || !kelvin)
        return -1;
    const double X = xyz->v[0];
    const double Y = xyz->v[1];
    const double Z = xyz->v[2];
    if (X < 1e-20 && Y < 1e-20 && Z < 1e-20)
        return -1;
    // The CIE 1960 u, v chromaticity of the colour.
    const double denominator = X + 15.0 * Y + 3.0 * Z;
    const double u = 4.0 * X / denominator;
    const double v = 6.0 * Y / denominator;

    // The colour lies between the two isotherms where its distance changes sign.
    double previous = 0.0;
    for (size_t i = 0; i < std::size(kIsotherms); ++i) {
        const Isotherm& row = kIsotherms[i];
        // Offset of (u, v) from the isotherm, measured along v; its sign tells which side of the
        // line the colour lies on, and a zero counts as non-negative.
        const double distance = (v - row.v) - row.t * (u - row.u);
        if (i > 0 && (distance < 0.0) != (previous < 0.0)) {
            const Isotherm& before = kIsotherms[i - 1];
            // Dividing by sqrt(1 + t²) turns each offset into a perpendicular distance, and p is
            // where zero falls between them. Example: a = 0.01 and b = -0.03 give p = 0.25, so
            // between rows at 1e-4 and 1.25e-4 the reciprocal is 1.0625e-4, about 9412 K.
            const double a = previous / std::sqrt(1.0 + before.t * before.t);
            const double b = distance / std::sqrt(1.0 + row.t * row.t);
            const double p = a / (a - b);
            *kelvin = 1.0 / (before.r + p * (row.r - before.r));
            return 0;
        }
        previous = distance;
    }
    return -1;
}
