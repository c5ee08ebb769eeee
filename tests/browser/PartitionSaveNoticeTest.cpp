// The Desktop partition page when the editor's save cannot reach the current monitor's file, on
// the default machine, used as a person uses it: Customize, then the editor's save button. The
// page keeps the layout it was told saved, and says beside it why the file does not hold it yet:
// held by another program, read-only, a full disk, and whether the change waits beside the file
// or in memory only. Once the file can take it, the notice goes. The partition's switch that the
// settings do not take is told the same way.
#include "PageControls.h"

#include <DPEditToolbar.h>
#include <DPPlugin_TAVO.h>
#include <IPlugin.h>
#include <presenter/CurrentProduct.h>

#include <sim/Disk.h>
#include <sim/MousePointer.h>
#include <sim/Registry.h>

#include <shlobj.h>

#include <functional>
#include <vector>

namespace test {
namespace {

constexpr const char* kHeld = "The file is in use by another program. The change will be saved when it is free.";
// A full disk takes the side file neither: the change waits in memory only.
constexpr const char* kFull = "The layout could not be saved: the disk is full, and the change could not be kept "
                              "beside it: it waits in memory only and is lost if Monovue ends before there is room.";
constexpr const char* kHeldInMemory = "The file is in use by another program, and the change could not be kept "
                                      "beside it: it waits in memory only and is lost if Monovue ends before the "
                                      "file is free.";
constexpr const char* kReadOnly = "The layout could not be saved: its file or folder cannot be written. The change "
                                  "will be saved when it can be.";

class PartitionSaveNoticeTest : public PageControlsTest {
protected:
    PartitionSaveNoticeTest() { withHiddenWindow(); }

    // The partition's settings files of the brand, one a monitor.
    static std::vector<std::wstring> settingsFiles()
    {
        WCHAR appData[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
        const std::wstring folder = std::wstring(appData) + L"\\Vellmark\\Lumeric\\2.0\\DP\\Tavo\\";
        std::vector<std::wstring> files;
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder + L"dp_setting_*.xml").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return files;
        do {
            files.push_back(folder + found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return files;
    }

    // Customize on the page, then the editor toolbar's save button pressed and let go.
    void saveInTheEditor()
    {
        chromium().click("#dp-customize");
        VMK::DPEditToolbar* toolbar = nullptr;
        ASSERT_TRUE(settles([&] {
            toolbar = VMK::DPEditToolbar::current();
            return toolbar != nullptr && IsWindowVisible(toolbar->window());
        }));
        RECT place{};
        ASSERT_TRUE(GetWindowRect(toolbar->window(), &place));
        const POINT save{place.left + 25, place.top + 47}; // the middle of the save button's picture
        auto& mouse = machine().component<sim::MousePointer>();
        mouse.moveTo(save.x, save.y);
        mouse.press(sim::MouseButton::Left, save.x, save.y);
        mouse.release(sim::MouseButton::Left, save.x, save.y);
        ASSERT_TRUE(settles([&] { return !IsWindowVisible(toolbar->window()); }));
    }

    // The Desktop partition page shown once the partition runs.
    void showPartitionPage(VMK::DPPlugin_TAVO*& partition)
    {
        partition = VMK::currentPlugin<VMK::DPPlugin_TAVO>(VMK::kPartitionPluginId);
        ASSERT_NE(partition, nullptr);
        ASSERT_TRUE(settles([&] { return partition->getState() == VMK::kPluginRunning; }));
        ASSERT_TRUE(showPage("partition"));
    }

    bool noticeReads(const std::string& wanted)
    {
        return chromium().waitFor("document.getElementById('dp-save-answer').textContent === " +
                                  nlohmann::json(wanted).dump());
    }
};

TEST_F(PartitionSaveNoticeTest, AFileThatCannotTakeTheLayoutIsToldBesideTheSaveAndTheNoticeGoesOnceItCan)
{
    OPEN_SHELL();
    VMK::DPPlugin_TAVO* partition = nullptr;
    ASSERT_NO_FATAL_FAILURE(showPartitionPage(partition));
    const std::vector<std::wstring> files = settingsFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(text("dp-save-answer"), "");

    std::vector<HANDLE> held;
    sim::Disk& disk = machine().component<sim::Disk>();
    const struct {
        const char* what;
        const char* notice;
        std::function<void()> refuse;
        std::function<void()> free;
    } cases[] = {
        {"held by another program", kHeld,
         [&] {
             for (const std::wstring& file : files)
                 held.push_back(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
         },
         [&] {
             for (HANDLE handle : held)
                 CloseHandle(handle);
             held.clear();
         }},
        {"read-only", kReadOnly,
         [&] {
             for (const std::wstring& file : files)
                 SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
         },
         [&] {
             for (const std::wstring& file : files)
                 SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
         }},
        {"on a full disk", kFull, [&] { disk.failWritesAfter(0); }, [&] { disk.failWritesAfter(std::nullopt); }},
        {"held, and the file beside it too", kHeldInMemory,
         [&] {
             for (const std::wstring& file : files) {
                 held.push_back(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
                 held.push_back(
                     CreateFileW((file + L".pending").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
             }
         },
         [&] {
             for (HANDLE handle : held)
                 CloseHandle(handle);
             held.clear();
             for (const std::wstring& file : files)
                 DeleteFileW((file + L".pending").c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.refuse();
        saveInTheEditor();
        EXPECT_TRUE(noticeReads(c.notice)) << text("dp-save-answer");
        EXPECT_TRUE(partition->lastSave().isWaiting());
        // The page still shows the layout as saved: its picture is the editor's.
        EXPECT_TRUE(chromium().waitFor("!document.getElementById('dp-preview').hidden"));
        c.free();
        EXPECT_TRUE(noticeReads("")) << text("dp-save-answer");
        EXPECT_TRUE(partition->lastSave().isWritten());
    }
    EXPECT_EQ(problems(), "");
}

TEST_F(PartitionSaveNoticeTest, ASwitchTheSettingsDoNotTakeIsToldAndTheNextOneTakenClearsIt)
{
    OPEN_SHELL();
    VMK::DPPlugin_TAVO* partition = nullptr;
    ASSERT_NO_FATAL_FAILURE(showPartitionPage(partition));
    sim::Registry& registry = machine().component<sim::Registry>();
    const bool was = partition->isEnabled();

    registry.refuseChanges(true);
    chromium().click("#dp-en_dp");
    EXPECT_TRUE(noticeReads("The setting was not saved: the settings could not be stored.")) << text("dp-save-answer");
    EXPECT_NE(partition->isEnabled(), was) << "the switch holds for this run";
    registry.refuseChanges(false);
    chromium().click("#dp-en_dp");
    EXPECT_TRUE(noticeReads("")) << text("dp-save-answer");
    EXPECT_EQ(partition->isEnabled(), was);
    EXPECT_EQ(problems(), "");
}

} // namespace
} // namespace test
