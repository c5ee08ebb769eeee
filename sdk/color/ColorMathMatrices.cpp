// The engine's 3x3 arithmetic and the Bradford chromatic adaptation.
#include "ColorMathDisplay.h"

#include <algorithm>
#include <cmath>

namespace {

// The Bradford cone-response matrix and its published seven-digit inverse, both stored in
// single precision; the inverse is used as published, not computed.
constexpr float kBradford[3][3] = {
    {0.8951f, 0.2664f, -0.1614f},
    {-0.7502f, 1.7135f, 0.0367f},
    {0.0389f, -0.0685f, 1.0296f},
};
constexpr float kBradfordInverse[3][3] = {
    {0.9869929f, -0.1470543f, 0.1599627f},
    {0.4323053f, 0.5183603f, 0.0492912f},
    {-0.0085287f, 0.0400428f, 0.9684867f},
};

// Copies a float table into a double matrix entry by entry, so each value keeps its
// single-precision rounding.
sColorMatrix widened(const float (&m)[3][3])
{
    sColorMatrix out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m[r][c];
    return out;
}

} // namespace

// Row-by-column product m·v that returns out for chaining. The sums go to a local first, so out
// may be the same vector as v.
sColorVector* ColorMathDisplay::MultiplyMatrixVector(sColorVector* out, const sColorMatrix* m, const sColorVector* v)
{
    sColorVector result{};
    for (int r = 0; r < 3; ++r)
        result.v[r] = m->m[r][0] * v->v[0] + m->m[r][1] * v->v[1] + m->m[r][2] * v->v[2];
    *out = result;
    return out;
}

// Computes the inverse as the adjugate over the determinant. It returns false and leaves out
// untouched on a null pointer, or when the determinant is not finite or lies within 1e-6 of zero.
// Example: diag(2,2,2) gives c0 = 4, a determinant of 8 and an inverse diagonal of 0.5.
bool ColorMathDisplay::InvertMatrix(sColorMatrix* out, const sColorMatrix* in)
{
    if (!out || !in)
        return false;
    const auto& m = in->m;
    // The first row's cofactors and the determinant are kept in single precision.
    const float c0 = float(m[1][1] * m[2][2] - m[1][2] * m[2][1]);
    const float c1 = float(m[1][2] * m[2][0] - m[1][0] * m[2][2]);
    const float c2 = float(m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    const float det = float(m[0][0] * c0 + m[0][1] * c1 + m[0][2] * c2);
    if (!std::isfinite(det) || (det > -1e-6f && det < 1e-6f))
        return false;
    // Only the first column goes through the float cofactors. The other six entries are computed
    // from the double input and scaled in double.
    const double f = 1.0 / det;
    sColorMatrix inverse{};
    inverse.m[0][0] = c0 * f;
    inverse.m[1][0] = c1 * f;
    inverse.m[2][0] = c2 * f;
    inverse.m[0][1] = (m[2][1] * m[0][2] - m[0][1] * m[2][2]) * f;
    inverse.m[0][2] = (m[1][2] * m[0][1] - m[1][1] * m[0][2]) * f;
    inverse.m[1][1] = (m[0][0] * m[2][2] - m[2][0] * m[0][2]) * f;
    inverse.m[1][2] = (m[1][0] * m[0][2] - m[1][2] * m[0][0]) * f;
    inverse.m[2][1] = (m[0][1] * m[2][0] - m[2][1] * m[0][0]) * f;
    inverse.m[2][2] = (m[1][1] * m[0][0] - m[1][0] * m[0][1]) * f;
    *out = inverse;
    return true;
}

// Overwrites rows 0 to 2 of one column; column is not checked and must be 0 to 2.
void ColorMathDisplay::SetMatrixColumn(sColorMatrix* m, int column, const sColorVector* v)
{
    for (int r = 0; r < 3; ++r)
        m->m[r][column] = v->v[r];
}

// Computes out = a·b. The product is built in a local, so out may alias a or b, and AdaptXyz
// relies on this.
void ColorMathDisplay::MultiplyMatrices(const sColorMatrix* a, const sColorMatrix* b, sColorMatrix* out)
{
    sColorMatrix product{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            product.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c];
    *out = product;
}

// Scales in place. Because factor is a float, its single-precision rounding carries into each
// double.
sColorVector* ColorMathDisplay::ScaleVector(sColorVector* v, float factor)
{
    for (double& value : v->v)
        value *= factor;
    return v;
}

void ColorMathDisplay::TransposeMatrix(const sColorMatrix* in, sColorMatrix* out)
{
    sColorMatrix transposed{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transposed.m[c][r] = in->m[r][c];
    *out = transposed;
}

// Computes m·n, so m is applied to each column of n.
void ColorMathDisplay::TransformColumns(const sColorMatrix* n, const sColorMatrix* m, sColorMatrix* out)
{
    MultiplyMatrices(m, n, out);
}

void ColorMathDisplay::ConvertRgbToXyz(const sColorVector* rgb, const sColorMatrix* m, sColorVector* out)
{
    MultiplyMatrixVector(out, m, rgb);
}

// Forces each entry into [0, 1] and always returns 1.
int ColorMathDisplay::ClampMatrix(sColorMatrix* m)
{
    for (auto& row : m->m)
        for (double& value : row)
            value = std::clamp(value, 0.0, 1.0);
    return 1;
}

// Bradford adaptation: out = B⁻¹ · diag(d/s) · B · xyz, where s and d are the cone responses
// B·sourceWhite and B·destinationWhite. Identical whites give a unit diagonal, so xyz passes
// through up to the rounding of the published inverse.
void ColorMathDisplay::AdaptXyz(const sColorVector* sourceWhite, const sColorVector* xyz,
                                const sColorVector* destinationWhite, sColorVector* out)
{
    const sColorMatrix bradford = widened(kBradford);
    const sColorMatrix bradfordInverse = widened(kBradfordInverse);
    sColorVector source{};
    sColorVector destination{};
    MultiplyMatrixVector(&source, &bradford, sourceWhite);
    MultiplyMatrixVector(&destination, &bradford, destinationWhite);
    // Only the diagonal is set; the value-initialised matrix keeps every other entry zero.
    sColorMatrix scale{};
    for (int i = 0; i < 3; ++i)
        scale.m[i][i] = destination.v[i] / source.v[i];
    sColorMatrix adaptation{};
    MultiplyMatrices(&bradfordInverse, &scale, &adaptation);
    MultiplyMatrices(&adaptation, &bradford, &adaptation);
    MultiplyMatrixVector(out, &adaptation, xyz);
}

// Adapts each column of rgbToXyz, which is the XYZ of one primary, as a separate colour. This
// gives the adaptation matrix times rgbToXyz.
void ColorMathDisplay::AdaptMatrix(const sColorMatrix* rgbToXyz, const sColorVector* sourceWhite, sColorMatrix* out,
                                   const sColorVector* destinationWhite)
{
    // The result is filled in a local and copied at the end, so out may be rgbToXyz itself.
    sColorMatrix adapted{};
    for (int c = 0; c < 3; ++c) {
        const sColorVector column{{rgbToXyz->m[0][c], rgbToXyz->m[1][c], rgbToXyz->m[2][c]}};
        sColorVector result{};
        AdaptXyz(sourceWhite, &column, destinationWhite, &result);
        SetMatrixColumn(&adapted, c, &result);
    }
    *out = adapted;
}
