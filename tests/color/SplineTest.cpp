// Piecewise cubic, cubic Hermite and Akima splines.
#include <color/AkimaSplineInterpolation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vector = std::vector<double>;

// These texts are compared exactly, so rewording a message in the spline code breaks these tests.
const char kIncreasing[] = "Points Array must be strictly increasing.";
const char kNoPoints[] = "Spline has no points to evaluate.";

// The text of the std::runtime_error the call throws; empty when it throws none.
std::string thrownText(const std::function<void()>& call)
{
    // Only std::runtime_error is caught, and any other exception fails the test. An empty result
    // means nothing was thrown, which is why no case expects an empty text.
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

// The cases show which check fires first. Emptiness is checked before sizes, and sizes before
// ordering. A cubic with 3 knots has 2 segments and needs 4 x 2 = 8 coefficients, so 7 is refused.
// Hermite without slopes reports the points message. Akima needs at least 5 points. A NaN knot
// fails the strictly increasing check because every comparison with NaN is false.
TEST(SplineTest, BadInputIsRefusedInTheOrderOfTheChecks)
{
    SplineInterpolation cubic;
    CubicHermiteSplineInterpolation hermite;
    AkimaSplineInterpolation akima;
    const Vector five{0, 1, 2, 3, 4};
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"cubic, nothing", [&] { cubic.SetCoefficients({}, {}); }, "Points Array Empty!"},
        {"cubic, no coefficients", [&] { cubic.SetCoefficients({0, 1}, {}); }, "Coefficients Array Empty!"},
        {"cubic, one knot", [&] { cubic.SetCoefficients({0}, {1, 2, 3, 4}); }, "Points Array Size out of range."},
        {"cubic, 3 knots and 7 coefficients", [&] { cubic.SetCoefficients({0, 1, 2}, Vector(7)); },
         "Coefficients Array size out of range."},
        {"cubic, a repeated knot", [&] { cubic.SetCoefficients({0, 1, 1}, Vector(8)); }, kIncreasing},
        {"hermite, nothing", [&] { hermite.SetPoints({}, {}, {}); }, "Points Array Empty!"},
        {"hermite, no values", [&] { hermite.SetPoints({0, 1}, {}, {}); }, "Values Array Empty!"},
        {"hermite, no slopes", [&] { hermite.SetPoints({0, 1}, {0, 1}, {}); }, "Points Array Empty!"},
        {"hermite, one point", [&] { hermite.SetPoints({0}, {0}, {0}); }, "Points Array Size out of range."},
        {"hermite, lengths differ", [&] { hermite.SetPoints({0, 1}, {0, 1, 2}, {0, 1}); }, "ArgumentVectorsSameLength"},
        {"hermite, a repeated point", [&] { hermite.SetPoints({0, 0}, {0, 1}, {1, 1}); }, kIncreasing},
        {"akima, nothing", [&] { akima.SetPoints({}, {}); }, "Points Array Empty!"},
        {"akima, no values", [&] { akima.SetPoints(five, {}); }, "Values Array Empty!"},
        {"akima, four points", [&] { akima.SetPoints({0, 1, 2, 3}, {0, 1, 2, 3}); }, "Points Array Size out of range."},
        {"akima, 5 points and 6 values", [&] { akima.SetPoints(five, {0, 1, 2, 3, 4, 5}); }, "ArgumentVectorsSameLength"},
        {"akima, a repeated point", [&] { akima.SetPoints({0, 1, 2, 2, 3}, five); }, kIncreasing},
        {"akima, falling points", [&] { akima.SetPoints({4, 3, 2, 1, 0}, five); }, kIncreasing},
        {"akima, a point that is no number", [&] { akima.SetPoints({0, 1, NAN, 3, 4}, five); }, kIncreasing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thrownText(c.call), c.text) << c.what;
}

// These are default-constructed, never-built splines. They are const, so evaluation must also work
// through const objects.
TEST(SplineTest, ASplineWithoutPointsCannotBeEvaluated)
{
    const AkimaSplineInterpolation akima;
    const SplineInterpolation cubic;
    double value = 0, second = 0;
    EXPECT_EQ(thrownText([&] { akima.Value(0.5); }), kNoPoints);
    EXPECT_EQ(thrownText([&] { akima.Derivative(0.5); }), kNoPoints);
    EXPECT_EQ(thrownText([&] { akima.Integral(0.5); }), kNoPoints);
    EXPECT_EQ(thrownText([&] { cubic.ValueAndDerivatives(0.5, &value, &second); }), kNoPoints);
}

// The rejected build must throw. Afterwards the spline still evaluates 2 x 2.5 = 5 from the first
// build.
TEST(SplineTest, AFailedBuildKeepsTheSpline)
{
    AkimaSplineInterpolation akima;
    akima.SetPoints({0, 1, 2, 3, 4}, {0, 2, 4, 6, 8});
    EXPECT_FALSE(thrownText([&] { akima.SetPoints({0, 1, 1, 3, 4}, {5, 5, 5, 5, 5}); }).empty());
    EXPECT_DOUBLE_EQ(akima.Value(2.5), 5.0);
}

TEST(SplineTest, EachPointFindsItsSegment)
{
    // Segment i is the constant 10 i, so the value names the segment.
    SplineInterpolation cubic;
    // Each segment has four coefficients with the constant term first. A point below the first
    // knot falls in segment 0, and a knot starts the segment to its right. The last knot, 4, and
    // anything beyond it stay in segment 3.
    cubic.SetCoefficients({0, 1, 2, 3, 4}, {0, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0});
    const struct {
        double x;
        double segment;
    } cases[] = {{-1, 0}, {0, 0}, {0.999, 0}, {1, 1}, {2, 2}, {2.5, 2}, {3.999, 3}, {4, 3}, {9, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(cubic.Value(c.x), 10 * c.segment) << c.x;

    SplineInterpolation two;
    // On knots 1 and 2, the coefficients 5, 1, 0, 0 give 5 + (x - 1). So -3 gives 1 and 7 gives
    // 11.
    two.SetCoefficients({1, 2}, {5, 1, 0, 0});
    EXPECT_DOUBLE_EQ(two.Value(-3), 1);  // the one segment extrapolates: 5 + (x - 1)
    EXPECT_DOUBLE_EQ(two.Value(7), 11);
}

// Each Hermite segment is the one cubic that matches the values and slopes at both of its ends.
// Data taken from a cubic are therefore reproduced up to rounding, even on uneven knots.
TEST(SplineTest, HermiteReproducesACubicFromItsValuesAndSlopes)
{
    const auto f = [](double x) { return x * x * x - 2 * x; };
    const auto df = [](double x) { return 3 * x * x - 2; };
    const Vector x{0, 0.5, 2, 3};
    Vector y, d;
    for (double xi : x) {
        y.push_back(f(xi));
        d.push_back(df(xi));
    }
    CubicHermiteSplineInterpolation hermite;
    hermite.SetPoints(x, y, d);
    for (double at : {0.0, 0.2, 1.3, 2.0, 2.7, 3.0})
        EXPECT_NEAR(hermite.Value(at), f(at), 1e-12) << at;
    EXPECT_NEAR(hermite.Derivative(1.3), df(1.3), 1e-12);
}

// On a line every secant slope is 2.5, so the Akima slopes are 2.5 too, and the segments are the
// line itself.
TEST(SplineTest, AkimaReproducesALineExactly)
{
    const Vector x{-2, -0.5, 0, 1, 1.25, 4, 10};
    Vector y;
    for (double xi : x)
        y.push_back(2.5 * xi - 1);
    AkimaSplineInterpolation akima;
    akima.SetPoints(x, y);
    for (double at = -2; at <= 10; at += 0.37) {
        // second starts at 1 to show that ValueAndDerivatives writes the second derivative as 0.
        // The slope comes back as its return value.
        double value = 0, second = 1;
        const double slope = akima.ValueAndDerivatives(at, &value, &second);
        EXPECT_NEAR(value, 2.5 * at - 1, 1e-12) << at;
        EXPECT_NEAR(slope, 2.5, 1e-12) << at;
        EXPECT_NEAR(second, 0.0, 1e-12) << at;
        // The combined call must match Value and Derivative bit for bit, not just within
        // tolerance.
        EXPECT_EQ(value, akima.Value(at));
        EXPECT_EQ(slope, akima.Derivative(at));
    }
}

TEST(SplineTest, AkimaOnTheIdentityRampGivesItsInput)
{
    // A gamma ramp's 256 levels, as the vendor displays resample them.
    Vector x, y;
    for (int i = 0; i < 256; ++i) {
        x.push_back(i / 255.0);
        // 65535 = 255 x 257, so i x 257 / 65535 = i / 255. The ramp is therefore the identity
        // line, and 1024 samples between knots must reproduce it.
        y.push_back(i * 257 / 65535.0);
    }
    AkimaSplineInterpolation akima;
    akima.SetPoints(x, y);
    for (int i = 0; i <= 1023; ++i)
        EXPECT_NEAR(akima.Value(i / 1023.0), i / 1023.0, 1e-12) << i;
}

TEST(SplineTest, AkimaReproducesAQuadraticOnEvenlySpacedKnots)
{
    // On even spacing Akima's weights are equal, its slopes the central differences, which are
    // exact for a parabola; so are the end slopes of the three-point parabola.
    const auto f = [](double x) { return 0.5 * x * x - 3 * x + 2; };
    Vector x, y;
    for (int i = 0; i <= 8; ++i) {
        // There are 9 knots from -1 to 5, spaced 0.75 apart.
        x.push_back(-1 + 0.75 * i);
        y.push_back(f(x.back()));
    }
    AkimaSplineInterpolation akima;
    akima.SetPoints(x, y);
    for (double at = -1; at <= 5; at += 0.1) {
        double value = 0, second = 0;
        // f'(x) = x - 3 and f''(x) = 1, everywhere along the range.
        EXPECT_NEAR(akima.ValueAndDerivatives(at, &value, &second), at - 3, 1e-12) << at;
        EXPECT_NEAR(value, f(at), 1e-12) << at;
        EXPECT_NEAR(second, 1.0, 1e-12) << at;
        // The integral from the first knot: F(at) - F(-1) with F(x) = x^3/6 - 3x^2/2 + 2x.
        const auto F = [](double x) { return x * x * x / 6 - 1.5 * x * x + 2 * x; };
        EXPECT_NEAR(akima.Integral(at), F(at) - F(-1), 1e-12) << at;
    }
}

TEST(SplineTest, AkimaOnUnevenCurvedKnotsMatchesItsDefinition)
{
    // Uneven spacing and turning data give every weight a different size, so the weighted inner
    // slopes, the parabolic end slopes and the extrapolating end cubics all show. The expected
    // values come from the definition evaluated in exact rational arithmetic (Akima's weights
    // |m(i+1) - m(i)|, the slope of the parabola through the first and last three points,
    // cubic Hermite segments), rounded to doubles.
    const Vector x{0, 0.7, 1.1, 2.5, 2.9, 4, 5.5, 6};
    const Vector y{0.2, 1.5, 0.9, 2.6, 2, 3.7, 0.4, 1};
    AkimaSplineInterpolation akima;
    akima.SetPoints(x, y);
    const struct {
        double at, value, slope;
    } cases[] = {
        {-0.5, -2.5597402597402596, 7.045454545454546},  // below the first knot
        {0.0, 0.2, 3.9935064935064934},
        {0.35, 1.2238636363636364, 1.8571428571428572},
        {0.9, 1.1859969442322384, -2.1804048892284187},
        {1.0, 0.9884673414820474, -1.6000859434682964},
        {1.8, 1.7614914782147357, 1.837424800810967},
        {2.7, 2.3077760272243175, -2.1787072370463956},
        {3.5, 2.971635107704397, 2.4072409058505264},
        {4.75, 1.9423263399153738, -3.331435119887165},
        {5.75, 0.59375, 1.2},
        {6.0, 1.0, 2.05},
        {6.5, 2.45, 3.75},  // above the last knot
    };
    // Both value and slope are held to 1e-12. At the knots 0 and 6 the values are the data, 0.2
    // and 1.
    for (const auto& c : cases) {
        EXPECT_NEAR(akima.Value(c.at), c.value, 1e-12) << c.at;
        EXPECT_NEAR(akima.Derivative(c.at), c.slope, 1e-12) << c.at;
    }
}

TEST(SplineTest, IntegralOfALineFromTheFirstKnot)
{
    AkimaSplineInterpolation akima;
    akima.SetPoints({0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
    // The integral starts at the first knot, so Integral(0) is exactly 0.
    EXPECT_EQ(akima.Integral(0), 0.0);
    // At -1 the result is +0.5: integrating x from 0 down to -1 gives (-1)^2 / 2, so points left
    // of the first knot follow the extrapolated line.
    for (double at : {0.5, 1.0, 2.2, 4.0, 5.0, -1.0})
        EXPECT_NEAR(akima.Integral(at), at * at / 2, 1e-12) << at;
    EXPECT_TRUE(akima.CanDifferentiate());
    EXPECT_TRUE(akima.CanIntegrate());
}

} // namespace
