// The identify overlays: one layered, topmost pop-up per screen (a clone group is one screen)
// with the screen's numbered picture, centred on it, for five seconds of machine time after the
// last request; repainted in place when asked again; empty for a picture that is missing; and
// gone with the plug-in.
#include "DisplaysProduct.h"
#include "StandInHiddenWindow.h"

#include "support/PngFile.h"
#include "support/WaitUntil.h"

#include <DisplaysOnlyProduct.h>
#include <DisplaysManager.h>
#include <IDisplay.h>
#include <PluginBuilder.h>

#include <sim/Desktop.h>
#include <sim/Disk.h>
#include <sim/LayeredWindows.h>
#include <sim/SystemProfile.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const wchar_t* kOverlayClass = L"vmkDisplayIndetifyWindowClass";

// Picture n of the tests: one colour of its own, a size of its own.
uint32_t colourOf(int number)
{
    return 0xFF000000u | static_cast<uint32_t>(number) * 0x00102030u;
}
LONG widthOf(int number)
{
    return 100 + 10 * number;
}
LONG heightOf(int number)
{
    return 60 + 4 * number;
}

// When windows were created and destroyed, in machine time, as the machine's WinEvents say.
class WindowEvents {
public:
    static WindowEvents& instance()
    {
        static WindowEvents events;
        return events;
    }
    static void CALLBACK callback(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG, DWORD, DWORD time)
    {
        if (objectId != OBJID_WINDOW)
            return;
        std::lock_guard lock(instance().mutex_);
        (event == EVENT_OBJECT_CREATE ? instance().created_ : instance().destroyed_)[window] = time;
    }
    std::map<HWND, DWORD> created()
    {
        std::lock_guard lock(mutex_);
        return created_;
    }
    std::map<HWND, DWORD> destroyed()
    {
        std::lock_guard lock(mutex_);
        return destroyed_;
    }
    // A new machine hands out the same window handles again.
    void forget()
    {
        std::lock_guard lock(mutex_);
        created_.clear();
        destroyed_.clear();
    }

private:
    std::mutex mutex_;
    std::map<HWND, DWORD> created_;
    std::map<HWND, DWORD> destroyed_;
};

class IdentifyOverlaysTest : public test::DeskMachineTest {
protected:
    // On stepped machine time: a loaded host, slow to draw or to hand over a request, cannot
    // stretch the five seconds. With `ownPictures`, picture n is one colour of its own in a
    // size of its own. `displaysBuilder` makes the displays plug-in; empty: the product's own.
    explicit IdentifyOverlaysTest(bool ownPictures = true, VMK::PluginFactoryMaker displaysBuilder = {})
        : app(hidden.window()), product(&app, std::move(displaysBuilder))
    {
        clock().setStepped(true);
        WindowEvents::instance().forget();
        for (int number = 1; ownPictures && number <= 8; ++number)
            writePicture(number, test::solidPng(widthOf(number), heightOf(number), colourOf(number)));
        hidden.run([] {
            SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_DESTROY, nullptr, &WindowEvents::callback, 0, 0,
                            WINEVENT_OUTOFCONTEXT);
        });
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    }
    ~IdentifyOverlaysTest() override
    {
        stopProduct();
        Gdiplus::GdiplusShutdown(gdiplus);
    }

    void startProduct()
    {
        product.start();
        product.addListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &events);
        hidden.setProduct(&product);
        displaysPlugin = dynamic_cast<VMK::IDisplay*>(product.getPlugin(VMK::kDisplaysPluginId));
        ASSERT_NE(displaysPlugin, nullptr);
        events.take();
    }
    void stopProduct()
    {
        if (!displaysPlugin)
            return;
        hidden.setProduct(nullptr);
        product.removeListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &events);
        product.stop();
        displaysPlugin = nullptr;
    }

    std::wstring picturePath(int number)
    {
        const std::wstring program = machine().component<sim::SystemProfile>().programPath();
        return program.substr(0, program.find_last_of(L'\\')) + L"\\ui\\common\\img\\img_identify_" +
               std::to_wstring(number) + L"_100.png";
    }
    void writePicture(int number, const std::vector<uint8_t>& png)
    {
        ASSERT_TRUE(machine().component<sim::Disk>().writeFile(picturePath(number), png));
    }

    // The overlay windows that exist now.
    std::vector<sim::DesktopWindow> overlays()
    {
        std::vector<sim::DesktopWindow> found;
        for (const sim::DesktopWindow& window : machine().component<sim::Desktop>().windows())
            if (window.className == kOverlayClass && !window.messageOnly)
                found.push_back(window);
        return found;
    }
    std::optional<sim::LayeredLook> pictureOf(const sim::DesktopWindow& window)
    {
        return machine().component<sim::LayeredWindows>().lastPicture(window.handle);
    }
    // Asks for the overlays and waits until `count` of them are shown with `pictures` pictures.
    void identifyAndWait(size_t count, size_t pictures, size_t looks = 0)
    {
        displaysPlugin->identify();
        ASSERT_TRUE(test::waitUntil([&] {
            const auto shown = overlays();
            const size_t drawn = std::count_if(shown.begin(), shown.end(), [&](const auto& w) { return pictureOf(w).has_value(); });
            return shown.size() == count && drawn == pictures &&
                   std::all_of(shown.begin(), shown.end(), [](const auto& w) { return w.visible; }) &&
                   machine().component<sim::LayeredWindows>().looks().size() >= looks;
        }, 10000));
    }
    // The overlay showing picture n; fails the test when there is none.
    sim::DesktopWindow overlayWithPicture(int number)
    {
        for (const sim::DesktopWindow& window : overlays()) {
            const auto look = pictureOf(window);
            if (look && look->pixel(0, 0) == colourOf(number))
                return window;
        }
        ADD_FAILURE() << "no overlay shows picture " << number;
        return {};
    }
    std::vector<HWND> shownOverlays()
    {
        std::vector<HWND> shown;
        for (const sim::DesktopWindow& window : overlays())
            shown.push_back(reinterpret_cast<HWND>(static_cast<uintptr_t>(window.handle)));
        return shown;
    }
    // The windows of the overlays' class, the message-only one included.
    std::vector<uint32_t> windowsOfTheOverlaysClass()
    {
        std::vector<uint32_t> found;
        for (const sim::DesktopWindow& window : overlays())
            found.push_back(window.handle);
        for (uint32_t window : machine().component<sim::Desktop>().messageOnlyWindows())
            if (machine().component<sim::Desktop>().window(window)->className == kOverlayClass)
                found.push_back(window);
        return found;
    }
    // Waits until the machine reported the end of each of these windows.
    bool waitUntilDestroyed(const std::vector<HWND>& windows)
    {
        return test::waitUntil([&] {
            const auto destroyed = WindowEvents::instance().destroyed();
            return std::all_of(windows.begin(), windows.end(),
                               [&](HWND window) { return destroyed.count(window) != 0; });
        }, 15000);
    }
    // Where picture n lands centred on a screen at (x, y) of this size.
    static sim::Rect centred(int number, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        const int32_t left = x + (width - widthOf(number)) / 2;
        const int32_t top = y + (height - heightOf(number)) / 2;
        return {left, top, left + widthOf(number), top + heightOf(number)};
    }

    test::StandInHiddenWindow hidden;
    test::StandInApp app;
    VMK::DisplaysOnlyProduct product;
    test::DataEventLog events;
    VMK::IDisplay* displaysPlugin = nullptr;
    ULONG_PTR gdiplus = 0;
};

TEST_F(IdentifyOverlaysTest, EachScreenShowsItsNumberCentredWithThePicturesPixels)
{
    startProduct();
    // Asked at once after the start: the request must not be lost.
    identifyAndWait(3, 3);

    // 1: the panel and the BenQ, one clone group at (0, 0); 2: the Dell; 3: the plain monitor.
    const sim::Rect screens[] = {{0, 0, 1920, 1080}, {1920, 0, 5760, 2160}, {5760, 0, 7040, 1024}};
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        const sim::DesktopWindow window = overlayWithPicture(number);
        const sim::Rect& screen = screens[number - 1];
        const sim::Rect expected = centred(number, screen.left, screen.top, screen.width(), screen.height());
        EXPECT_EQ(window.rect, expected);
        EXPECT_TRUE(window.topmost);
        EXPECT_EQ(window.title, L"Identify Dsiplay");
        EXPECT_EQ(window.exStyle & WS_EX_LAYERED, static_cast<uint32_t>(WS_EX_LAYERED));
        const auto look = pictureOf(window);
        ASSERT_TRUE(look);
        EXPECT_EQ(look->rect, expected);
        EXPECT_TRUE(look->pixelAlpha);
        EXPECT_EQ(look->pixels, std::vector<uint32_t>(static_cast<size_t>(widthOf(number) * heightOf(number)),
                                                      colourOf(number)));
    }
}

TEST_F(IdentifyOverlaysTest, ARequestShowsThemForFiveSecondsOfMachineTime)
{
    startProduct();
    const ULONGLONG requested = GetTickCount64();
    identifyAndWait(3, 3);
    const std::vector<HWND> shown = shownOverlays();
    ASSERT_TRUE(waitUntilDestroyed(shown));
    const auto created = WindowEvents::instance().created();
    const auto destroyed = WindowEvents::instance().destroyed();
    for (HWND window : shown) {
        EXPECT_GE(destroyed.at(window) - requested, 5000u);
        // Measured from the window's own creation: a host slow to draw the pictures (a
        // sanitizer build on a loaded machine) must not count as a longer show. A second
        // five-second period would reach ten seconds.
        EXPECT_LT(destroyed.at(window) - created.at(window), 10000u);
    }
}

TEST_F(IdentifyOverlaysTest, OverlaysGoFiveSecondsAfterTheLastRequestAndLeaveNoGdiObjects)
{
    startProduct();
    const DWORD gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const ULONGLONG first = GetTickCount64();
    identifyAndWait(3, 3);
    const std::vector<HWND> shown = shownOverlays();
    Sleep(static_cast<DWORD>(first + 3000 - std::min<ULONGLONG>(GetTickCount64(), first + 3000)));
    const ULONGLONG second = GetTickCount64();
    displaysPlugin->identify();
    ASSERT_TRUE(waitUntilDestroyed(shown));

    // The three overlays of the first request, gone five seconds after the second; none was
    // made again for it.
    EXPECT_TRUE(overlays().empty());
    const auto created = WindowEvents::instance().created();
    const auto destroyed = WindowEvents::instance().destroyed();
    for (HWND window : shown) {
        ASSERT_EQ(created.count(window), 1u);
        EXPECT_LT(created.at(window), second);
        EXPECT_GE(destroyed.at(window) - second, 5000u);
        EXPECT_LT(destroyed.at(window) - second, 7500u);
    }
    for (const auto& [window, time] : created)
        EXPECT_LT(time, second);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiObjects);
}

TEST_F(IdentifyOverlaysTest, ANewResolutionWhileShownIsPaintedCentredInTheSameWindows)
{
    startProduct();
    identifyAndWait(3, 3);
    const std::vector<sim::DesktopWindow> before = overlays();
    const size_t looks = machine().component<sim::LayeredWindows>().looks().size();

    ASSERT_EQ(displays().setMode(L"dell", sim::DisplayMode{2560, 1440, 60, 32}), sim::LayoutError::None);
    identifyAndWait(3, 3, looks + 3);

    std::vector<uint32_t> handlesBefore, handlesAfter;
    for (const auto& window : before)
        handlesBefore.push_back(window.handle);
    for (const auto& window : overlays())
        handlesAfter.push_back(window.handle);
    std::sort(handlesBefore.begin(), handlesBefore.end());
    std::sort(handlesAfter.begin(), handlesAfter.end());
    EXPECT_EQ(handlesAfter, handlesBefore);
    EXPECT_EQ(overlayWithPicture(2).rect, centred(2, 1920, 0, 2560, 1440));
    // The plug-in enumerates again after the change; its event leaves the thread idle for the end.
    EXPECT_TRUE(test::waitUntil([&] { return !events.take().empty(); }, 10000));
}

TEST_F(IdentifyOverlaysTest, AMissingPictureLeavesItsOverlayEmptyAndTheOthersShown)
{
    const auto missing = machine().component<sim::Disk>().hostPath(picturePath(2));
    ASSERT_TRUE(missing);
    std::filesystem::remove(*missing);
    startProduct();
    identifyAndWait(3, 2);

    EXPECT_EQ(overlayWithPicture(1).rect, centred(1, 0, 0, 1920, 1080));
    EXPECT_EQ(overlayWithPicture(3).rect, centred(3, 5760, 0, 1280, 1024));
}

TEST_F(IdentifyOverlaysTest, APictureLargerThanItsScreenStaysCentredOnIt)
{
    // Larger than the plain monitor's 1280 x 1024 and taller than the primary screen.
    const std::vector<uint32_t> large(1400u * 1100u, colourOf(3));
    writePicture(3, test::encodePng(1400, 1100, large));
    startProduct();
    identifyAndWait(3, 3);

    const sim::DesktopWindow window = overlayWithPicture(3);
    EXPECT_EQ(window.rect, (sim::Rect{5760 - 60, -38, 5760 - 60 + 1400, -38 + 1100}));
    const auto look = pictureOf(window);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->pixels, large);
}

class InstalledPicturesTest : public IdentifyOverlaysTest {
protected:
    InstalledPicturesTest() : IdentifyOverlaysTest(false) {}
};

TEST_F(InstalledPicturesTest, TheInstallationsPicturesAreShown)
{
    startProduct();
    identifyAndWait(3, 3);
    const sim::Rect screens[] = {{0, 0, 1920, 1080}, {1920, 0, 5760, 2160}, {5760, 0, 7040, 1024}};
    for (const sim::DesktopWindow& window : overlays()) {
        const auto look = pictureOf(window);
        ASSERT_TRUE(look);
        // 120 x 120 pixels: a clear corner, a white digit whose top stroke crosses (60, 24).
        EXPECT_EQ(look->rect.width(), 120);
        EXPECT_EQ(look->rect.height(), 120);
        EXPECT_EQ(look->pixel(0, 0), 0u);
        EXPECT_EQ(look->pixel(60, 24), 0xFFFFFFFFu);
        const bool onAScreen = std::any_of(std::begin(screens), std::end(screens), [&](const sim::Rect& screen) {
            return look->rect.left - screen.left == screen.right - look->rect.right &&
                   look->rect.top - screen.top == screen.bottom - look->rect.bottom;
        });
        EXPECT_TRUE(onAScreen);
    }
}

TEST_F(IdentifyOverlaysTest, StoppingThePluginEndsTheOverlaysAndTheirThread)
{
    startProduct();
    identifyAndWait(3, 3);
    stopProduct();
    EXPECT_TRUE(overlays().empty());
    for (uint32_t window : machine().component<sim::Desktop>().messageOnlyWindows())
        EXPECT_NE(machine().component<sim::Desktop>().window(window)->className, kOverlayClass);

    // A new plug-in starts them again.
    startProduct();
    identifyAndWait(3, 3);
}

// A displays plug-in whose screens, once asked for after `stallOnce` was set, take a minute of
// machine time to come: an overlay thread that shows them then is still busy when the plug-in
// stops.
class StallingScreensDisplays : public VMK::DisplaysManager {
public:
    using DisplaysManager::DisplaysManager;
    bool getScreenInfos(std::list<VMK::DisplayInfo>& screens) override
    {
        if (stallOnce.exchange(false)) {
            stalled = true;
            Sleep(kStallMs);
        }
        return DisplaysManager::getScreenInfos(screens);
    }

    static constexpr DWORD kStallMs = 60000;
    static inline std::atomic<bool> stallOnce{false};
    static inline std::atomic<bool> stalled{false};
};

class StallingOverlaysTest : public IdentifyOverlaysTest {
protected:
    StallingOverlaysTest() : IdentifyOverlaysTest(true, VMK::pluginBuilderOf<StallingScreensDisplays>())
    {
        StallingScreensDisplays::stalled = false;
    }
};

TEST_F(StallingOverlaysTest, AnOverlayThreadStillBusyAtTheStopGoesWithItsWindowsForGood)
{
    startProduct();
    StallingScreensDisplays::stallOnce = true;
    displaysPlugin->identify();
    ASSERT_TRUE(test::waitUntil([] { return StallingScreensDisplays::stalled.load(); }));
    const ULONGLONG stopped = GetTickCount64();
    stopProduct();

    // Nothing of the overlays is left, though their thread never got to its own end.
    EXPECT_TRUE(windowsOfTheOverlaysClass().empty());
    EXPECT_LT(GetTickCount64() - stopped, ULONGLONG{StallingScreensDisplays::kStallMs});

    // A new start shows its own overlays and hides them five seconds later; the old thread
    // never comes back, not even once its stall would be over.
    startProduct();
    identifyAndWait(3, 3);
    const std::vector<HWND> shown = shownOverlays();
    Sleep(StallingScreensDisplays::kStallMs);
    EXPECT_TRUE(overlays().empty());
    const auto destroyed = WindowEvents::instance().destroyed();
    for (HWND window : shown)
        EXPECT_EQ(destroyed.count(window), 1u);
}

} // namespace
