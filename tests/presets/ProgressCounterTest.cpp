// Progress over n items is counted in single precision, so every build reports the same
// percentages; the expected rows were computed with IEEE single-precision arithmetic.
#include <ProgressCounter.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row: the item count, and the value each call to advance() must return, in order.
struct Progress {
    int items;
    std::vector<int> reported;
};

class ProgressCounterTest : public ::testing::TestWithParam<Progress> {};

TEST_P(ProgressCounterTest, ReportsTheSinglePrecisionCountAfterEachItem)
{
    VMK::ProgressCounter counter(GetParam().items);
    std::vector<int> reported;
    for (int i = 0; i < GetParam().items; ++i)
        reported.push_back(counter.advance());
    EXPECT_EQ(reported, GetParam().reported);
}

// The 14- and 15-item rows end at 99, not 100, so the last report can fall short of 100 when the
// share per item does not divide evenly.
INSTANTIATE_TEST_SUITE_P(Items, ProgressCounterTest,
                         ::testing::Values(Progress{4, {25, 50, 75, 100}}, Progress{5, {20, 40, 60, 80, 100}},
                                           Progress{14, {8, 15, 22, 29, 36, 43, 50, 57, 64, 71, 78, 85, 92, 99}},
                                           Progress{15, {7, 14, 20, 27, 34, 40, 47, 53, 60, 66, 73, 80, 86, 93, 99}}),
                         [](const ::testing::TestParamInfo<Progress>& info) {
                             // Names each instance by its count, giving "4Items", "14Items" and so
                             // on.
                             return std::to_string(info.param.items) + "Items";
                         });

TEST(ProgressCounterCeilingTest, TheMultiDisplayJobsStopAt99)
{
    // The second argument caps the count: the 4-item row above ends at 100, but here the fourth
    // advance() returns 99.
    VMK::ProgressCounter counter(4, 99);
    for (int i = 0; i < 3; ++i)
        counter.advance();
    EXPECT_EQ(counter.advance(), 99);
}

} // namespace
