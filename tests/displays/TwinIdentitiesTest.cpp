// Twin monitors (one model, one serial) told apart by their device instances, and what the
// user's settings remember of it from one enumeration to the next.
#include "support/MachineTest.h"

#include <DisplayIdentity.h>
#include <SettingsStorage.h>
#include <TwinIdentities.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A connected monitor: its display id, model id, serial and device instance name.
struct Connected {
    DWORD id;
    const wchar_t* model;
    const wchar_t* serial;
    const wchar_t* instance;
};

class TwinIdentitiesTest : public test::MachineTest {
protected:
    // The identity of each monitor after an enumeration that found these.
    std::map<DWORD, std::wstring> enumerate(const std::vector<Connected>& monitors)
    {
        VMK::DisplaySnapshot snapshot;
        for (const Connected& monitor : monitors) {
            VMK::DisplayInfo record;
            record.displayId = static_cast<int32_t>(monitor.id);
            record.modelId = monitor.model;
            record.serialNumber = monitor.serial;
            snapshot.records[monitor.id] = record;
            snapshot.instances[monitor.id] = std::wstring(L"DISPLAY\\") + monitor.model + L"\\" + monitor.instance;
        }
        VMK::TwinIdentities::assign(snapshot, &storage);
        std::map<DWORD, std::wstring> identities;
        for (const auto& [id, record] : snapshot.records)
            identities[id] = VMK::displayUidOf(record);
        return identities;
    }

    VMK::SettingsStorage storage;
};

constexpr Connected kFirst{0x10001, L"DEL40EE", L"J42MC774133I", L"5&1a2b&0&UID4352"};
constexpr Connected kSecond{0x20001, L"DEL40EE", L"J42MC774133I", L"5&1a2b&0&UID4353"};
constexpr Connected kOther{0x30001, L"AOC2270", L"ANWG71A000322", L"5&1a2b&0&UID4354"};
const std::wstring kPlainIdentity = L"DEL40EE (J42MC774133I)";
const std::wstring kSecondsOwn = L"DEL40EE (J42MC774133I#5&1a2b&0&UID4353)";

TEST_F(TwinIdentitiesTest, TheInstanceThatSortsFirstKeepsTheIdentityAndTheOtherIsRememberedApart)
{
    // Listed in the other order: the instance's name decides, not the display id.
    Connected first = kFirst;
    first.id = 0x40001;
    EXPECT_EQ(enumerate({kSecond, first, kOther}),
              (std::map<DWORD, std::wstring>{{0x20001, kSecondsOwn}, {0x40001, kPlainIdentity},
                                             {0x30001, L"AOC2270 (ANWG71A000322)"}}));

    // Each connected alone later keeps its own identity.
    EXPECT_EQ(enumerate({kSecond}).at(0x20001), kSecondsOwn);
    EXPECT_EQ(enumerate({kFirst}).at(0x10001), kPlainIdentity);
    EXPECT_EQ(enumerate({kSecond, kFirst}),
              (std::map<DWORD, std::wstring>{{0x10001, kPlainIdentity}, {0x20001, kSecondsOwn}}));
}

TEST_F(TwinIdentitiesTest, AMonitorThatHadTheIdentityKeepsItWhenATwinThatSortsFirstArrives)
{
    EXPECT_EQ(enumerate({kSecond}).at(0x20001), kPlainIdentity);
    EXPECT_EQ(enumerate({kFirst, kSecond}),
              (std::map<DWORD, std::wstring>{{0x10001, L"DEL40EE (J42MC774133I#5&1a2b&0&UID4352)"},
                                             {0x20001, kPlainIdentity}}));
}

TEST_F(TwinIdentitiesTest, WhatIsRememberedOfAnotherMonitorOnTheSameInstanceCountsForNothing)
{
    enumerate({kFirst, kSecond});
    // Another unit of the model, with its own serial, now on the second's port.
    Connected replacement = kSecond;
    replacement.serial = L"J42MC7741000";
    EXPECT_EQ(enumerate({kFirst, replacement}),
              (std::map<DWORD, std::wstring>{{0x10001, kPlainIdentity}, {0x20001, L"DEL40EE (J42MC7741000)"}}));
    std::wstring remembered;
    ASSERT_TRUE(storage.getString(0, L"DISPLAY\\DEL40EE\\5&1a2b&0&UID4353", remembered,
                                  VMK::TwinIdentities::kSubKey));
    EXPECT_EQ(remembered, L"DEL40EE (J42MC7741000)");
}

TEST_F(TwinIdentitiesTest, MonitorsWithoutADeviceInstanceKeepTheirIdentity)
{
    VMK::DisplaySnapshot snapshot;
    for (DWORD id : {0x10001u, 0x20001u}) {
        VMK::DisplayInfo record;
        record.modelId = L"DEL40EE";
        record.serialNumber = L"J42MC774133I";
        record.twinInstance = L"left over";
        snapshot.records[id] = record;
    }
    VMK::TwinIdentities::assign(snapshot, nullptr);
    for (const auto& [id, record] : snapshot.records)
        EXPECT_EQ(VMK::displayUidOf(record), kPlainIdentity);
}

} // namespace
