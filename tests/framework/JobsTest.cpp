// Jobs and results: the coalescing key rule, what the stock jobs leave behind and reading a
// result as the wrong type.
#include "support/MachineTest.h"

#include <ActionJob_T.h>
#include <DelayJob.h>
#include <Delegate.h>
#include <EmptyJob.h>
#include <MemberFuncJob.h>
#include <MemberFuncJob_T1.h>
#include <MemberFuncJob_T3.h>
#include <MemberFuncJob_T6.h>
#include <MemberFuncJob_T_T3.h>
#include <WorkResult.h>

#include <windows.h>

#include <cstring>
#include <list>
#include <string>

namespace {

using namespace VMK;

class JobsTest : public test::MachineTest {
protected:
    JobsTest() : MachineTest(kFast) {}
};

// A job of another hierarchy that is not a VMKJobBase.
class ForeignJob : public IVMKJob {
public:
    WorkResult run(WorkOperation*) override { return WorkResult(); }
    void cancel() override {}
    bool isSame(IVMKJob*) override { return false; }
};

TEST_F(JobsTest, CoalescingKeyRule)
{
    struct Case {
        int key;
        int nextKey; // the following job's key; 0x7fffffff stands for a job that is no VMKJobBase
        bool replaced;
    };
    constexpr int kForeign = 0x7fffffff;
    const Case cases[] = {
        {1, 0, true},          {1, 1500, true},       {1, kForeign, true},  // 1: any following job
        {1500, 1500, true},    {1500, 1501, false},   {1024, 1024, true},   // shared keys
        {1023, 1023, false},   {-3, -3, true},        {-3, 3, false},       // negative = above 1023
        {1500, kForeign, false},
        {0, 0, false},         {7, 7, false},         {2, 2, false},        // private keys
    };
    for (const Case& c : cases) {
        EmptyJob job(c.key);
        ForeignJob foreign;
        EmptyJob next(c.nextKey);
        IVMKJob* following = c.nextKey == kForeign ? static_cast<IVMKJob*>(&foreign) : &next;
        EXPECT_EQ(job.isSame(following), c.replaced) << "key " << c.key << " then " << c.nextKey;
    }
}

struct Target {
    int calls = 0;
    std::string joined;
    void touch() { ++calls; }
    void one(const std::string& a) { joined = a; }
    void three(int a, std::string b, char c) { joined = std::to_string(a) + b + c; }
    void six(int a, int b, int c, int d, int e, int f) { joined = std::to_string(a + b + c + d + e + f); }
    std::wstring describe(int a, const std::wstring& b, bool c) { return std::to_wstring(a) + b + (c ? L"!" : L"?"); }
};

bool answerTrue()
{
    return true;
}

TEST_F(JobsTest, StockJobsLeaveTheirResults)
{
    Target target;

    WorkResult empty = EmptyJob(0).run(nullptr);
    EXPECT_EQ(empty.status(), WorkResult::kStatusDone);
    EXPECT_FALSE(empty.payload());

    WorkResult action = ActionJob_T<bool>(0, answerTrue).run(nullptr);
    EXPECT_EQ(action.status(), WorkResult::kStatusDone);
    EXPECT_TRUE(action.parse<bool>());
    WorkResult noAction = ActionJob_T<bool>(0, nullptr).run(nullptr);
    EXPECT_EQ(noAction.status(), WorkResult::kStatusNotSet);
    EXPECT_FALSE(noAction.payload());

    WorkResult member = MemberFuncJob<Target>(0, &Target::touch, &target).run(nullptr);
    EXPECT_EQ(target.calls, 1);
    EXPECT_TRUE(member.parse<bool>());
    WorkResult noMember = MemberFuncJob<Target>(0, nullptr, &target).run(nullptr);
    EXPECT_EQ(noMember.status(), WorkResult::kStatusDone);
    EXPECT_FALSE(noMember.parse<bool>());

    // Arguments are copied when the job is built: later changes to the caller's values do not reach the call.
    std::string argument = "first";
    MemberFuncJob_T1<Target, const std::string&> one(0, &Target::one, &target, argument);
    argument = "changed";
    EXPECT_TRUE(one.run(nullptr).parse<bool>());
    EXPECT_EQ(target.joined, "first");

    MemberFuncJob_T3<Target, int, std::string, char>(0, &Target::three, &target, 4, "x", 'y').run(nullptr);
    EXPECT_EQ(target.joined, "4xy");
    MemberFuncJob_T6<Target, int, int, int, int, int, int>(0, &Target::six, &target, 1, 2, 3, 4, 5, 6).run(nullptr);
    EXPECT_EQ(target.joined, "21");
    EXPECT_EQ((MemberFuncJob_T1<Target, const std::string&>(0, nullptr, &target, "x").run(nullptr).status()),
              WorkResult::kStatusNotSet);

    MemberFuncJob_T_T3<Target, std::wstring, int, const std::wstring&, bool> describe(0, &Target::describe, &target,
                                                                                      7, L"up", true);
    EXPECT_EQ(describe.run(nullptr).parse<std::wstring>(), L"7up!");

    // The delay sleeps on the machine clock.
    const uint64_t before = clock().nowMs();
    EXPECT_EQ(DelayJob(0, 3000).run(nullptr).status(), WorkResult::kStatusDone);
    EXPECT_GE(clock().nowMs() - before, 3000u);
}

TEST_F(JobsTest, ParseOfAnotherTypeThrows)
{
    Target target;
    const WorkResult empty = EmptyJob(0).run(nullptr);
    const WorkResult flag = MemberFuncJob<Target>(0, &Target::touch, &target).run(nullptr);
    const WorkResult number = WorkResult::of<int>(5);
    WorkResult foreignPayload;
    foreignPayload.set(new Delegate());

    EXPECT_THROW(empty.parse<bool>(), WorkResultParseException);
    EXPECT_THROW(flag.parse<int>(), WorkResultParseException);
    EXPECT_THROW(number.parse<bool>(), WorkResultParseException);
    EXPECT_THROW(number.parse<std::list<int>>(), WorkResultParseException);
    EXPECT_THROW(foreignPayload.parse<bool>(), WorkResultParseException);
    EXPECT_EQ(foreignPayload.status(), WorkResult::kStatusDone);
    EXPECT_EQ(number.parse<int>(), 5);
    try {
        empty.parse<bool>();
        ADD_FAILURE() << "parse of an empty result returned";
    } catch (const WorkResultParseException& e) {
        EXPECT_STREQ(e.what(), "WorkResult::parse() failed. Only correct WorkResultImpl<T> type could be parsed.");
    }
}

TEST_F(JobsTest, DelegateWithoutJobGivesAnEmptyResult)
{
    const WorkResult result = Delegate().invoke(nullptr);
    EXPECT_EQ(result.status(), WorkResult::kStatusNotSet);
    EXPECT_FALSE(result.payload());
}

} // namespace
