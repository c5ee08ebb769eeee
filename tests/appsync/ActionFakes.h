/*
 * Fake plug-ins and a fake product that the action engine reaches through ActionProduct::getPlugin
 * by plug-in id. The DDC fake keeps current values and capability lists keyed by display and code;
 * each accepted setVcp both logs the write and updates the value cache, so later queryVcp calls
 * see the new value. The displays fake answers from a list of records, with display 0 meaning the
 * first record. The product keeps only strings, in a map keyed section/name; nearly every other
 * storage call fails or returns the fallback it was given.
 */
#pragma once
// Stand-ins for the plug-ins the action engine and the application store talk to: a DDC/CI
// plug-in with a value cache, capabilities and a write log, a displays plug-in with a table of
// records, the preferences, and a product that keeps its settings in memory.
#include "support/BusProduct.h"
#include "support/DdcDefaults.h"
#include "support/DisplayDefaults.h"
#include "support/PluginStandIn.h"
#include "support/PreferenceDefaults.h"

#include <ColorUtilityServices.h>
#include <IPlugin.h>
#include <IStorage.h>

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace test {

class ActionDdc : public PluginStandIn<VMK::kDdcPluginId>, public DdcDefaults {
public:
    struct Write {
        int display, code, value;
        // All three fields are compared, so tests can check whole write logs with one EXPECT_EQ.
        bool operator==(const Write& other) const
        {
            return std::tie(display, code, value) == std::tie(other.display, other.code, other.value);
        }
    };

    // A brand monitor with the application key and these colour modes.
    void addAppKeyMonitor(int display, std::list<int> modes)
    {
        // Stores 131 under 0xC6 and the modes under 0xDC, which together make the engine treat the
        // monitor as having the application key.
        std::lock_guard lock(mutex);
        values[{display, 0xC6}] = 131;
        capabilities[{display, 0xDC}] = std::move(modes);
    }
    std::vector<Write> writesSoFar()
    {
        // Returns a copy taken under the lock, so reading never overlaps a write that is in
        // progress.
        std::lock_guard lock(mutex);
        return writes;
    }

    bool setVcp(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>*) override
    {
        std::lock_guard lock(mutex);
        // While accepting is false nothing is logged or cached; the WorkOperation out-pointer is
        // never touched.
        if (!accepting)
            return false;
        writes.push_back({display, code, value});
        values[{display, code}] = value;
        return true;
    }
    bool getVcpValues(int display, int code, std::list<int>& out) override
    {
        std::lock_guard lock(mutex);
        // Serves only the capability lists; a missing entry returns false and leaves out as it
        // was.
        const auto found = capabilities.find({display, code});
        if (found == capabilities.end())
            return false;
        out = found->second;
        return true;
    }
    bool queryVcp(int display, int code, int& type, int& maximum, int& current) override
    {
        std::lock_guard lock(mutex);
        // Only current is filled from the value cache; type and maximum keep whatever the caller
        // passed in.
        const auto found = values.find({display, code});
        if (found == values.end())
            return false;
        current = found->second;
        return true;
    }

    std::mutex mutex;
    bool accepting = true;
    std::map<std::pair<int, int>, int> values;
    std::map<std::pair<int, int>, std::list<int>> capabilities;
    std::vector<Write> writes;
};

class ActionDisplays : public PluginStandIn<VMK::kDisplaysPluginId>, public DisplayDefaults {
public:
    // The serial defaults to empty, and getUid then puts "00000000" in its place, so two records
    // of one model with no serial share a uid.
    void add(DWORD id, const std::wstring& model, const std::wstring& serial = L"")
    {
        VMK::DisplayInfo info;
        info.displayId = static_cast<std::int32_t>(id);
        info.modelId = model;
        info.serialNumber = serial;
        info.isActive = true;
        records.push_back(info);
    }
    void getUid(const VMK::DisplayInfo& info, std::wstring& uid) override
    {
        // For example, model M with no serial gives "M (00000000)".
        uid = info.modelId + L" (" + (info.serialNumber.empty() ? L"00000000" : info.serialNumber) + L")";
    }
    // Falls back to 0 when there are no records, and 0 matches no record in getDisplayInfo.
    DWORD getCurrentDisplay() override { return records.empty() ? 0 : static_cast<DWORD>(records.front().displayId); }
    bool getDisplayInfo(DWORD display, VMK::DisplayInfo& out) override
    {
        // Display 0 stands for the current display, meaning the first record.
        if (display == 0)
            display = getCurrentDisplay();
        for (const VMK::DisplayInfo& info : records) {
            if (static_cast<DWORD>(info.displayId) == display) {
                out = info;
                return true;
            }
        }
        return false;
    }
    bool getActiveDisplayInfos(std::list<VMK::DisplayInfo>& out) override
    {
        out = records;
        // Copies every record as active and fails only when the list is empty.
        return !out.empty();
    }

    std::list<VMK::DisplayInfo> records;
};

class ActionPreferences : public PluginStandIn<VMK::kPreferencePluginId>, public test::PreferenceDefaults {
public:
    bool getAppSyncMessaging() override { return messaging; }
    bool messaging = true;
};

// Settings in memory, by section and name.
class ActionProduct : public BusProduct, public VMK::IStorage {
public:
    ActionDdc ddc;
    ActionDisplays displays;
    ActionPreferences preferences;
    VMK::IPlugin* appSync = nullptr;
    std::map<std::wstring, std::wstring> strings; // "<section>/<name>"

    // appSync starts null, and any id not listed also gives null.
    VMK::IPlugin* getPlugin(int id) override
    {
        switch (id) {
        case VMK::kAppSyncPluginId:
            return appSync;
        case VMK::kDdcPluginId:
            return &ddc;
        case VMK::kDisplaysPluginId:
            return &displays;
        case VMK::kPreferencePluginId:
            return &preferences;
        default:
            return nullptr;
        }
    }

    bool setBinary(int, const wchar_t*, const BYTE*, DWORD, const wchar_t*) override { return false; }
    bool setDword(int, const wchar_t*, DWORD, const wchar_t*) override { return false; }
    bool setString(int, const wchar_t* name, const std::wstring& value, const wchar_t* section) override
    {
        strings[slot(name, section)] = value;
        return true;
    }
    bool getBinary(int, const wchar_t*, BYTE*, DWORD*, const wchar_t*) override { return false; }
    // DWORD settings always read as the caller's fallback, because setDword never stores anything.
    DWORD getDword(int, const wchar_t*, DWORD fallback, const wchar_t*) override { return fallback; }
    bool getString(int, const wchar_t* name, std::wstring& value, const wchar_t* section) override
    {
        const auto found = strings.find(slot(name, section));
        if (found == strings.end())
            return false;
        value = found->second;
        return true;
    }
    bool setDwordAt(int, const wchar_t*, const wchar_t*, DWORD) override { return false; }
    bool setStringAt(int, const wchar_t*, const wchar_t*, const std::wstring&) override { return false; }
    bool getDwordAt(int, const wchar_t*, const wchar_t*, DWORD&) override { return false; }
    bool getStringAt(int, const wchar_t*, const wchar_t*, std::wstring&) override { return false; }
    std::wstring getRegistryPath() override { return L"Software\\Test"; }
    void getFolder(int, std::wstring&) override {}
    void getSharedFolder(std::wstring&) override {}

private:
    // For example, section "appsync" and name "desktop_action" give "appsync/desktop_action"; a
    // null section gives "/desktop_action".
    static std::wstring slot(const wchar_t* name, const wchar_t* section)
    {
        return std::wstring(section != nullptr ? section : L"") + L"/" + name;
    }
};

} // namespace test
