/*
 * Declares the recording fakes the ddc tests wire into a product: a DDC/CI plug-in, a displays
 * plug-in, a string store and a presenter. Each keeps public fields that the test sets before a
 * call and inspects after it, such as the cache and write log of FakeDdc or the updates of
 * FakePresenter. Members the tests do not exercise answer fixed false, zero or fallback values.
 * FakeDdcProduct hands out its own FakeDdc and FakeDisplays by plug-in id.
 */
#pragma once
// Stand-ins for the DDC/CI and displays plug-ins, the settings and the presenter, for the "ddc"
// view model's own rules: each records what it is asked and answers what the test sets.
#include "support/BusProduct.h"
#include "support/DisplayDefaults.h"

#include <IDdc.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IStorage.h>

#include <presenter/IBasicPresenter.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace test {

// Lifetime calls do nothing; the reported state comes from the state field, which setVcp also
// checks.
class FakeDdc : public VMK::IPlugin, public VMK::IDdc {
public:
    using Key = std::pair<int, int>; // display, code

    int getId() override { return VMK::kDdcPluginId; }
    void init() override {}
    int getState() override { return state; }
    void addRef() override {}
    void release() override {}
    void shutdown() override {}

    bool enumerate(std::shared_ptr<VMK::WorkOperation>*, int) override { return false; }
    bool reset(int display, std::list<int>& codes) override;
    bool refresh(int display, std::list<int>& codes, int mode) override;
    // The shorter overloads forward 1 as the missing mode or priority, so they log and behave as
    // the longer form called with 1.
    bool refresh(int display, std::list<int>& codes) override { return refresh(display, codes, 1); }
    bool setVcpSync(int display, int code, int value) override;
    bool setVcp(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>*) override;
    bool getVcpSync(int, int, int&, int&, int&) override { return false; }
    bool getVcp(int display, int code, int& type, int& maximum, int& current, std::shared_ptr<VMK::WorkOperation>*,
                int) override;
    bool getVcp(int display, int code, int& type, int& maximum, int& current,
                std::shared_ptr<VMK::WorkOperation>* token) override
    {
        return getVcp(display, code, type, maximum, current, token, 1);
    }
    bool getVcpValues(int display, int code, std::list<int>& values) override;
    bool hasVcpValue(int, int, int) override { return false; }
    bool queryVcp(int display, int code, int& type, int& maximum, int& current) override;
    // Posted jobs are only collected in posted; none of them runs here.
    void post(int, std::shared_ptr<VMK::IVMKJob> job, std::shared_ptr<VMK::WorkOperation>*, int) override
    {
        posted.push_back(std::move(job));
    }
    void post(int display, std::shared_ptr<VMK::IVMKJob> job, std::shared_ptr<VMK::WorkOperation>* token) override
    {
        post(display, std::move(job), token, 1);
    }
    bool isDdcThread(int) override { return false; }
    bool reserved() override { return false; }
    bool stepVcpScaled(int, int, int, std::list<int>&) override { return false; }
    bool stepVcp(int code, int delta, std::list<int>& displays) override;
    bool setVcpAll(int code, int value, std::list<int>& displays) override;
    bool getVcpAll(int code, std::list<int>& displays) override;
    bool resetAll(int code, std::list<int>& displays) override;
    void snapshotVcp(int code) override { calls.push_back(L"snapshot " + std::to_wstring(code)); }
    void clearSnapshot() override { calls.push_back(L"clear snapshot"); }
    bool stepVcpScaled2(int, int, int, std::list<int>&) override { return false; }
    bool getDdcApiName(int, std::wstring&) override { return false; }
    bool getCapabilityModel(int, std::wstring&) override { return false; }

    int state = VMK::kPluginRunning;
    // false makes every setVcp and setVcpSync fail without being logged.
    bool acceptsWrites = true;
    // Read only by getVcpValues; a key absent here makes that call fail.
    std::map<Key, std::list<int>> listed;   // codes the capabilities list, with their values
    // Filled by the test or by setVcp, and read by queryVcp.
    std::map<Key, std::tuple<int, int, int>> cache; // type, maximum, current
    std::vector<std::tuple<int, int, int>> writes;  // display, code, value of every setVcp
    std::vector<Key> reads;                         // every getVcp
    // Counts setVcpSync calls, refused ones included.
    int syncWrites = 0;
    std::vector<std::wstring> calls;                // the other operations, as text
    std::vector<std::shared_ptr<VMK::IVMKJob>> posted;
};

class FakeDisplays : public VMK::IPlugin, public DisplayDefaults {
public:
    int getId() override { return VMK::kDisplaysPluginId; }
    void init() override {}
    int getState() override { return VMK::kPluginRunning; }
    void addRef() override {}
    void release() override {}
    void shutdown() override {}

    int getDisplayIndex(DWORD) override { return 0; }
    int getScreenIndex(DWORD) override { return 0; }
    // The front entry counts as current; with no entries the answer is 0.
    DWORD getCurrentDisplay() override { return active.empty() ? 0 : active.front().displayId; }
    bool getDisplayInfo(DWORD display, VMK::DisplayInfo& record) override;
    // The active, all and filtered lists are the same list.
    bool getDisplayInfos(bool, std::list<VMK::DisplayInfo>& records) override { return getActiveDisplayInfos(records); }
    bool getActiveDisplayInfos(std::list<VMK::DisplayInfo>& records) override;
    bool getAllDisplayInfos(std::list<VMK::DisplayInfo>& records) override { return getActiveDisplayInfos(records); }

    // Adds an active display with this id (the first is the current one).
    void add(int id);
    std::list<VMK::DisplayInfo> active;
};

// Only strings are kept: the other setters fail, getDword answers its fallback and the other
// getters fail.
class FakeStorage : public VMK::IStorage {
public:
    bool setBinary(int, const wchar_t*, const BYTE*, DWORD, const wchar_t*) override { return false; }
    bool setDword(int, const wchar_t*, DWORD, const wchar_t*) override { return false; }
    bool setString(int, const wchar_t* name, const std::wstring& value, const wchar_t*) override;
    bool getBinary(int, const wchar_t*, BYTE*, DWORD*, const wchar_t*) override { return false; }
    DWORD getDword(int, const wchar_t*, DWORD fallback, const wchar_t*) override { return fallback; }
    bool getString(int, const wchar_t* name, std::wstring& value, const wchar_t*) override;
    bool setDwordAt(int, const wchar_t*, const wchar_t*, DWORD) override { return false; }
    bool setStringAt(int, const wchar_t*, const wchar_t*, const std::wstring&) override { return false; }
    bool getDwordAt(int, const wchar_t*, const wchar_t*, DWORD&) override { return false; }
    bool getStringAt(int, const wchar_t*, const wchar_t*, std::wstring&) override { return false; }
    std::wstring getRegistryPath() override { return L"Software\\Test"; }
    void getFolder(int, std::wstring&) override {}
    void getSharedFolder(std::wstring&) override {}

    // Keyed by name alone; the leading number and the trailing path do not separate entries.
    std::map<std::wstring, std::wstring> strings;
    // While not ERROR_SUCCESS, setString refuses with it.
    DWORD refusal = ERROR_SUCCESS;
};

class FakePresenter : public VMK::IBasicPresenter {
public:
    // Both update forms append to the same list, so keyed and unkeyed updates look alike to the
    // test.
    void update(const std::wstring& json) override { updates.push_back(json); }
    void updateKeyed(int, int, const std::wstring& json) override { updates.push_back(json); }
    void callJs(const std::wstring& function, const std::wstring& argument) override
    {
        jsCalls.emplace_back(function, argument);
    }
    void setRestricted(bool value) override { restricted = value; }
    void allowName(bool, const std::wstring&) override {}

    std::vector<std::wstring> updates;
    std::vector<std::pair<std::wstring, std::wstring>> jsCalls;
    bool restricted = false;
};

// A product whose bus is real and whose plug-ins 2 and 3 are the fakes.
class FakeDdcProduct : public BusProduct {
public:
    VMK::IPlugin* getPlugin(int id) override;

    // Owned by the product; getPlugin returns their addresses, which stay valid while the product
    // lives.
    FakeDdc ddc;
    FakeDisplays displays;
};

} // namespace test
