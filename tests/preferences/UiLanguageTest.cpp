// The user interface's language: the code for the user's Windows language, and the switch of
// the process's language library when that language changes while the program runs.
#include "PreferencesFixture.h"

#include <LanguageLibrary.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <sim/Disk.h>
#include <sim/ResourceFile.h>
#include <sim/SystemProfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace test {
namespace {

// The default machine with Croatian as the system's language, to tell it from the user's.
std::string croatianSystem()
{
    // The element is replaced textually, so the default description must contain exactly this
    // form.
    std::string text = sim::defaultMachineDescription();
    const std::string from = "<language user=\"0x0409\"/>";
    const size_t at = text.find(from);
    // Throwing makes the fixture fail at once instead of running with no distinct system language.
    if (at == std::string::npos)
        throw std::logic_error("the default machine changed: " + from);
    return text.replace(at, from.size(), "<language user=\"0x0409\" system=\"0x041A\"/>");
}

// The same string id is written into each library and read back by `exitText`.
constexpr UINT kExitText = 103;

class UiLanguage : public PreferencesTest {
protected:
    UiLanguage() : PreferencesTest(croatianSystem())
    {
        installLibrary(L"en", L"Exit");
        installLibrary(L"de", L"Beenden");
    }
    // The language library is process-wide state, so it is cleared to keep it from leaking into
    // the next test.
    ~UiLanguage() override { VMK::ReplaceLanguageLibrary(nullptr); }

    void installLibrary(const wchar_t* code, const wchar_t* exitText)
    {
        sim::ResourceFile library;
        library.addString(kExitText, exitText);
        // Files are named resource-<code>.dll in the program folder; `loadStartupLibrary` builds
        // the same path.
        machine().component<sim::Disk>().writeFile(std::wstring(kProgramFolder) + L"\\resource-" + code + L".dll",
                                                   library.bytes());
    }
    // What the program's start-up does: the library of the user interface's language in place.
    void loadStartupLibrary(const wchar_t* code)
    {
        const std::wstring path = std::wstring(kProgramFolder) + L"\\resource-" + code + L".dll";
        // The library is mapped only as data and resources, so none of its code is run.
        HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(library, nullptr);
        VMK::ReplaceLanguageLibrary(library);
    }
    void setUserLanguage(LANGID language) { machine().component<sim::SystemProfile>().setUserLanguage(language); }
    // Windows' broadcast after the user changed the language.
    void settingChanged(WPARAM wParam = 0)
    {
        // Tests pass wParam 0 for a language change; any other value names another setting.
        VMK::WmNotificationArgs args(WM_SETTINGCHANGE, wParam, 0);
        product.fireSystemEvent(VMK::kSettingChanged, &args);
    }
    static std::wstring exitText()
    {
        // The hold keeps the current library loaded while its string is read. With a buffer size
        // of 0, LoadStringW stores a pointer into the resource, which is not null-terminated, so
        // the returned length bounds the copy.
        const VMK::ResourceModuleHold hold;
        const wchar_t* text = nullptr;
        const int length = LoadStringW(hold.module(), kExitText, reinterpret_cast<LPWSTR>(&text), 0);
        return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
    }
    // Only the language-changed key is counted; other keys the recorder holds are ignored.
    size_t languageChanges() const { return std::count(events.keys.begin(), events.keys.end(), L"pref.language_changed"); }
};

TEST_F(UiLanguage, TheCodeComesFromTheLanguageItsPrimaryLanguageOrEnglish)
{
    // 2074 (0x081A) shares Croatian's primary language 0x1A and gives "hr". 1081 has no matching
    // code and falls back to "en". 0 falls back to the Croatian system language.
    const std::pair<LANGID, const wchar_t*> cases[] = {
        {1033, L"en"}, {2057, L"en"}, {1031, L"de"}, {3079, L"de"}, {1081, L"en"}, {2074, L"hr"},
        {2052, L"zh_CN"}, {1028, L"zh_TW"}, {1058, L"ru"}, {0, L"hr"},
    };
    for (const auto& [language, code] : cases) {
        setUserLanguage(language);
        EXPECT_EQ(VMK::PreferencePlugin::getUiLanguage(), code) << language;
    }
}

TEST_F(UiLanguage, ANewUserLanguageReplacesTheLibraryAndIsPublishedOnce)
{
    loadStartupLibrary(L"en");
    VMK::PreferencePlugin& preferences = start();
    ASSERT_EQ(exitText(), L"Exit");

    setUserLanguage(1031);
    // SPI_SETWHEELSCROLLLINES names another setting, so the library stays English.
    settingChanged(SPI_SETWHEELSCROLLLINES); // another setting: not looked at
    EXPECT_EQ(exitText(), L"Exit");
    settingChanged();
    EXPECT_EQ(preferences.uiLanguageCode(), L"de");
    EXPECT_EQ(exitText(), L"Beenden");
    // The language is unchanged since the last broadcast, so nothing more is published and the
    // count stays 1.
    settingChanged();
    EXPECT_EQ(languageChanges(), 1u);
}

TEST_F(UiLanguage, ALanguageWithoutALibraryLeavesTheProgramsOwnTexts)
{
    loadStartupLibrary(L"en");
    start();
    setUserLanguage(1036); // French: no library installed
    settingChanged();
    // With no French library there is no language library at all, yet the change is still
    // published once.
    EXPECT_EQ(VMK::GetLanguageLibrary(), nullptr);
    EXPECT_EQ(languageChanges(), 1u);
}

TEST_F(UiLanguage, TheUsersOverrideOutlivesAChangeOfTheWindowsLanguage)
{
    // The override is read from the user's program key when the plug-in starts.
    setUserValue(L"LangIdOverride", L"de");
    loadStartupLibrary(L"de");
    VMK::PreferencePlugin& preferences = start();
    EXPECT_EQ(preferences.uiLanguageCode(), L"de");
    setUserLanguage(1049);
    settingChanged();
    EXPECT_EQ(exitText(), L"Beenden");
    // The override wins, so the Windows change neither switches the library nor publishes
    // anything.
    EXPECT_EQ(languageChanges(), 0u);
}

TEST_F(UiLanguage, TextsReadDuringSwitchesNeverComeFromAFreedLibrary)
{
    loadStartupLibrary(L"en");
    start();
    std::atomic<bool> done{false};
    std::atomic<int> lookups{0};
    std::atomic<int> missed{0};
    // The reader keeps looking up the text while the main thread switches libraries; any other
    // result counts as a miss.
    std::thread reader([&] {
        while (!done.load()) {
            const std::wstring text = exitText();
            if (text != L"Exit" && text != L"Beenden")
                ++missed;
            ++lookups;
        }
    });
    for (int round = 0; round < 200; ++round) {
        // Even rounds pick German and odd rounds English, so every round is a change and the 200
        // rounds publish 200 events.
        setUserLanguage(round % 2 == 0 ? 1031 : 1033);
        settingChanged();
    }
    // At least 1000 lookups are waited for, so the reader has overlapped the switches before it is
    // stopped.
    while (lookups.load() < 1000)
        std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(missed.load(), 0);
    EXPECT_EQ(languageChanges(), 200u);
}

} // namespace
} // namespace test
