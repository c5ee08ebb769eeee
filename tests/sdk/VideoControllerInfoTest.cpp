// The graphics-controller query over WMI's Win32_VideoController: which controller answers,
// what each text holds, and how a failing WMI leaves the query to be tried again.
#include "support/MachineTest.h"

#include <VideoControllerInfo.h>

#include <sim/WmiFaults.h>

#include <string>

namespace {

// Availability 3 is Win32_VideoController's Running/Full Power value. The driver values become the
// DriverDate, DriverVersion and InstalledDisplayDrivers texts.
constexpr const char* kOneController = R"(<machine name="one"><displays>
  <adapter name="Intel(R) UHD Graphics 770" availability="3">
    <driver-value name="DriverDate">3-21-2024</driver-value>
    <driver-value name="DriverVersion">31.0.101.5333</driver-value>
    <driver-value name="Settings\InstalledDisplayDrivers">igdumdim64,igd10iumd64</driver-value>
  </adapter>
</displays></machine>)";

// A warning controller, then one off line.
constexpr const char* kWarningThenOffLine = R"(<machine name="two"><displays>
  <adapter name="Warning GPU" availability="4">
    <driver-value name="DriverDate">1-2-2023</driver-value>
    <driver-value name="Settings\InstalledDisplayDrivers">warn</driver-value>
  </adapter>
  <adapter name="Off-line GPU" availability="8">
    <driver-value name="DriverDate">12-31-2022</driver-value>
    <driver-value name="Settings\InstalledDisplayDrivers">offline</driver-value>
  </adapter>
</displays></machine>)";

// Both controllers run at full power, and only the second has a DriverDate, so the missing date
// alone decides between them.
constexpr const char* kNoDateFirst = R"(<machine name="nodate"><displays>
  <adapter name="Undated GPU" availability="3">
    <driver-value name="Settings\InstalledDisplayDrivers">undated</driver-value>
  </adapter>
  <adapter name="Dated GPU" availability="3">
    <driver-value name="DriverDate">5-6-2021</driver-value>
    <driver-value name="Settings\InstalledDisplayDrivers">dated</driver-value>
  </adapter>
</displays></machine>)";

// The only controller has availability 10 (Degraded), so no controller qualifies to answer.
constexpr const char* kNothingAvailable = R"(<machine name="none"><displays>
  <adapter name="Degraded GPU" availability="10">
    <driver-value name="DriverDate">1-1-2020</driver-value>
    <driver-value name="Settings\InstalledDisplayDrivers">x</driver-value>
  </adapter>
</displays></machine>)";

class VideoControllerInfoTest : public test::MachineTest {
protected:
    // Every fixture passes its machine description to MachineTest through this constructor, and
    // the subclasses below swap in their own description.
    explicit VideoControllerInfoTest(const char* description = kOneController) : MachineTest(1.0, description) {}

    // The text of a field, or "<n>" for a failure code n.
    std::wstring text(int field, size_t capacity = 1024)
    {
        // Filling the buffer with '#' exposes any character the call did not write. The wstring
        // built from c_str below stops at the first L'\0' the call wrote.
        std::wstring buffer(capacity, L'#');
        const int result = info.GetControllerString(field, buffer.data(), capacity);
        // A nonzero result becomes text such as "<-2>", so a failure can be compared in the same
        // EXPECT_EQ as a success.
        if (result != 0)
            return L"<" + std::to_wstring(result) + L">";
        return buffer.c_str();
    }

    // Each test gets its own object. The retry test below shows that a failed WMI query is
    // attempted again on the next GetControllerString call.
    CVideoControllerInfo info;
};

TEST_F(VideoControllerInfoTest, AnswersTheFourTextsOfTheControllerRunningAtFullPower)
{
    EXPECT_EQ(text(CVideoControllerInfo::Description), L"Intel(R) UHD Graphics 770");
    // The record's "3-21-2024" comes back as a CIM datetime (yyyymmddHHMMSS.mmmmmm and a UTC
    // offset): 20240321 with zero time and offset.
    EXPECT_EQ(text(CVideoControllerInfo::DriverDate), L"20240321000000.000000-000");
    EXPECT_EQ(text(CVideoControllerInfo::InstalledDisplayDrivers), L"igdumdim64,igd10iumd64");
    EXPECT_EQ(text(CVideoControllerInfo::DriverVersion), L"31.0.101.5333");
}

TEST_F(VideoControllerInfoTest, AFieldOutsideTheFourWritesNothing)
{
    wchar_t buffer[8] = L"keep";
    // Fields 4 and -1 lie outside the four named fields. The call still returns 0 and leaves
    // "keep" in place.
    EXPECT_EQ(info.GetControllerString(4, buffer, 8), 0);
    EXPECT_EQ(info.GetControllerString(-1, buffer, 8), 0);
    EXPECT_STREQ(buffer, L"keep");
}

TEST_F(VideoControllerInfoTest, ABufferThatCannotHoldTheTextAndItsTerminatorIsLeftAlone)
{
    // "Intel(R) UHD Graphics 770" is 25 characters.
    wchar_t buffer[32];
    wmemset(buffer, L'#', 32);
    // Capacity counts wide characters including the terminator. 25 characters need 26 slots, so
    // capacity 25 returns -2 and writes nothing, while 26 fits exactly.
    EXPECT_EQ(info.GetControllerString(CVideoControllerInfo::Description, buffer, 25), -2);
    EXPECT_EQ(buffer[0], L'#');
    // A null buffer with zero capacity fails the same room check and gets -2.
    EXPECT_EQ(info.GetControllerString(CVideoControllerInfo::Description, nullptr, 0), -2);
    EXPECT_EQ(info.GetControllerString(CVideoControllerInfo::Description, buffer, 26), 0);
    EXPECT_STREQ(buffer, L"Intel(R) UHD Graphics 770");
}

class TwoControllersTest : public VideoControllerInfoTest {
protected:
    TwoControllersTest() : VideoControllerInfoTest(kWarningThenOffLine) {}
};

TEST_F(TwoControllersTest, PassesOverAControllerInWarningForTheOneOffLine)
{
    // The availability-4 controller is listed first, yet it is passed over for the availability-8
    // one.
    EXPECT_EQ(text(CVideoControllerInfo::Description), L"Off-line GPU");
    // 12-31-2022 becomes 20221231 in the same datetime form.
    EXPECT_EQ(text(CVideoControllerInfo::DriverDate), L"20221231000000.000000-000");
    // Neither driver key has a version: the controller is listed with an empty one.
    EXPECT_EQ(text(CVideoControllerInfo::DriverVersion), L"");
}

class NoDateFirstTest : public VideoControllerInfoTest {
protected:
    NoDateFirstTest() : VideoControllerInfoTest(kNoDateFirst) {}
};

TEST_F(NoDateFirstTest, AControllerWithACompleteRecordComesBeforeOneWithoutADriverDate)
{
    // The undated controller comes first in the list but loses to the dated one.
    EXPECT_EQ(text(CVideoControllerInfo::Description), L"Dated GPU");
}

// The only controller's driver leaves out its date and its installed drivers: its record still
// names it, with those texts empty.
constexpr const char* kOnlyAPartialRecord = R"(<machine name="partial"><displays>
  <adapter name="Basic GPU" availability="3">
    <driver-value name="DriverVersion">10.0.1</driver-value>
  </adapter>
</displays></machine>)";

class OnlyAPartialRecordTest : public VideoControllerInfoTest {
protected:
    OnlyAPartialRecordTest() : VideoControllerInfoTest(kOnlyAPartialRecord) {}
};

TEST_F(OnlyAPartialRecordTest, APartialRecordServesWhenNoCompleteOneExists)
{
    EXPECT_EQ(text(CVideoControllerInfo::Description), L"Basic GPU");
    // Missing driver values are answered as empty texts with result 0, not as failures.
    EXPECT_EQ(text(CVideoControllerInfo::DriverDate), L"");
    EXPECT_EQ(text(CVideoControllerInfo::InstalledDisplayDrivers), L"");
    EXPECT_EQ(text(CVideoControllerInfo::DriverVersion), L"10.0.1");
}

class NothingAvailableTest : public VideoControllerInfoTest {
protected:
    NothingAvailableTest() : VideoControllerInfoTest(kNothingAvailable) {}
};

TEST_F(NothingAvailableTest, WithoutAnAvailableControllerTheCallerGetsMinusOneAndAnUntouchedBuffer)
{
    // EnumerateCard returns 0 when no WMI step fails but no controller qualifies. Failing steps
    // get the negative codes tested below.
    EXPECT_EQ(info.EnumerateCard(), 0);
    wchar_t buffer[8] = L"keep";
    // GetControllerString returns -1 whenever there is no controller to answer from, and the
    // buffer keeps its text.
    EXPECT_EQ(info.GetControllerString(CVideoControllerInfo::Description, buffer, 8), -1);
    EXPECT_STREQ(buffer, L"keep");
}

TEST_F(VideoControllerInfoTest, EachFailingWmiStepAnswersItsCodeAndTheNextCallTriesAgain)
{
    struct Case {
        sim::WmiFaults::Step step;
        uint32_t hresult;
        int expected;
    };
    // Each case fails one step of the WMI sequence. The expected codes run -1 to -4 in step order:
    // locator, connect, proxy blanket, enumeration.
    const Case cases[] = {
        {sim::WmiFaults::Step::CreateLocator, 0x80040154, -1},      // class not registered
        {sim::WmiFaults::Step::Connect, 0x8004100E, -2},            // invalid namespace
        {sim::WmiFaults::Step::SetProxyBlanket, 0x80070005, -3},    // access denied
        {sim::WmiFaults::Step::EnumerateInstances, 0x80041010, -4}, // invalid class
    };
    auto& faults = machine().component<sim::WmiFaults>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A fresh object per case keeps a result from an earlier case from carrying over.
        CVideoControllerInfo fresh;
        faults.fail(c.step, c.hresult);
        EXPECT_EQ(fresh.EnumerateCard(), c.expected);
        wchar_t buffer[64] = L"keep";
        // After a failed enumeration, the string query gives -1, the same answer as with no
        // qualifying controller.
        EXPECT_EQ(fresh.GetControllerString(CVideoControllerInfo::Description, buffer, 64), -1);
        EXPECT_STREQ(buffer, L"keep");

        // Once the fault is cleared, the same object succeeds, so the failure was not kept and the
        // query ran again.
        faults.clear(c.step);
        EXPECT_EQ(fresh.GetControllerString(CVideoControllerInfo::Description, buffer, 64), 0);
        EXPECT_STREQ(buffer, L"Intel(R) UHD Graphics 770");
    }
}

} // namespace
