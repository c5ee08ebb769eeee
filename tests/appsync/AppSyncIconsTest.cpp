// The icons application sync writes for the pages: by record id (base) or display name
// (brand), packaged applications' logos from their manifests, the icons of a drop, and names
// that must not leave the icon folder.
#include "AppSyncPluginFixture.h"

#include "modules/Icon.h"
#include "support/LargePictures.h"
#include "support/MachineFiles.h"
#include "support/NoFileInPlace.h"
#include "support/PngFile.h"
#include "support/ProcessCost.h"
#include "support/ProgramFiles.h"

#include <PackageLogo.h>
#include <ShellItems.h>

#include <sim/Disk.h>

#include <gdiplus.h>
#include <shlobj.h>

#include <optional>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using test::AppSyncPluginTest;

constexpr uint32_t kPainterIconColor = 0xFFC02020; // painter.exe's icon on the machine

// The base class's export, in the brand's plug-in: icons named by record id.
class BaseIconsPlugin : public VMK::AppSyncPlugin_TAVO {
public:
    using AppSyncPlugin_TAVO::AppSyncPlugin_TAVO;

protected:
    void exportIcons(const VMK::AppTuningRecord* records, int count) override
    {
        AppSyncPlugin::exportIcons(records, count);
    }
};

struct Picture {
    UINT width = 0;
    ARGB centre = 0;
};

// Tells whether the icon file was there when the page was told.
class NoticeWatcher : public VMK::IDataEvent {
public:
    explicit NoticeWatcher(std::wstring file) : file_(std::move(file)) {}
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        if (args->key == L"setting_changed" && !told.load()) {
            fileThen = GetFileAttributesW(file_.c_str()) != INVALID_FILE_ATTRIBUTES;
            told = true;
        }
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}

    std::atomic<bool> told{false};
    std::atomic<bool> fileThen{false};

private:
    std::wstring file_;
};

class AppSyncIconsTest : public AppSyncPluginTest {
protected:
    AppSyncIconsTest()
    {
        // The application core starts GDI+ for the program.
        GdiplusStartupInput input;
        GdiplusStartup(&gdiplus_, &input, nullptr);
    }
    ~AppSyncIconsTest() override
    {
        stop();
        GdiplusShutdown(gdiplus_);
    }

    std::wstring iconFolder()
    {
        std::wstring common;
        product->getFolder(VMK::IStorage::kCommonDataFolder, common);
        return common + L"\\appsync_icons";
    }
    // Every icon of the store written, and the page told.
    void exportAll()
    {
        const size_t before = events.count(L"setting_changed");
        plugin->notifySettingChanged();
        ASSERT_TRUE(test::waitUntil([&] { return events.count(L"setting_changed") > before; }));
    }
    // The file's width and centre pixel, when it is a PNG file.
    static std::optional<Picture> pngAt(const std::wstring& path)
    {
        const auto bytes = sim::Machine::current().component<sim::Disk>().readFile(path);
        if (!bytes || bytes->size() < 8 || (*bytes)[0] != 0x89 || (*bytes)[1] != 'P')
            return std::nullopt;
        GpBitmap* bitmap = nullptr;
        if (GdipCreateBitmapFromFile(path.c_str(), &bitmap) != Ok)
            return std::nullopt;
        Picture picture;
        GdipGetImageWidth(bitmap, &picture.width);
        GdipBitmapGetPixel(bitmap, static_cast<INT>(picture.width / 2), static_cast<INT>(picture.width / 2),
                           &picture.centre);
        GdipDisposeImage(bitmap);
        return picture;
    }
    static bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // Whether the program's log said it left the picture undecoded (the log must be on): on this
    // machine no decoder reads a GIF or an ICO, so only that tells a declined one from one that
    // failed to decode.
    bool saidNotDecoded(const std::wstring& path)
    {
        const std::wstring lowerPath = lower(path);
        for (const std::wstring& line : machine().debugOutput().lines()) {
            if (line.find(L"it is not decoded") != std::wstring::npos &&
                lower(line).find(lowerPath) != std::wstring::npos)
                return true;
        }
        return false;
    }
    static HICON solidIcon(ARGB color)
    {
        GpBitmap* bitmap = nullptr;
        GdipCreateBitmapFromScan0(16, 16, 0, PixelFormat32bppARGB, nullptr, &bitmap);
        GpGraphics* graphics = nullptr;
        GdipGetImageGraphicsContext(bitmap, &graphics);
        GdipGraphicsClear(graphics, color);
        GdipDeleteGraphics(graphics);
        HICON icon = nullptr;
        GdipCreateHICONFromBitmap(bitmap, &icon);
        GdipDisposeImage(bitmap);
        return icon;
    }
    static std::wstring lower(std::wstring text)
    {
        for (wchar_t& c : text)
            c = static_cast<wchar_t>(towlower(c));
        return text;
    }
    void writeManifest(const std::wstring& folder, const std::string& logo)
    {
        const std::string text = "<?xml version=\"1.0\"?><Package><Properties><DisplayName>App</DisplayName><Logo>" +
                                 logo + "</Logo></Properties></Package>";
        ASSERT_TRUE(machine().component<sim::Disk>().writeFile(folder + L"\\AppxManifest.xml",
                                                               std::vector<uint8_t>(text.begin(), text.end())));
    }

    // A JPEG of 16 x 16 pixels as GDI+ writes it.
    static std::vector<uint8_t> smallJpeg()
    {
        GpBitmap* bitmap = nullptr;
        GdipCreateBitmapFromScan0(16, 16, 0, PixelFormat32bppARGB, nullptr, &bitmap);
        const CLSID jpeg{0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        const std::wstring path = L"C:\\small.jpg";
        EXPECT_EQ(GdipSaveImageToFile(bitmap, path.c_str(), &jpeg, nullptr), Ok);
        GdipDisposeImage(bitmap);
        return sim::Machine::current().component<sim::Disk>().readFile(path).value_or(std::vector<uint8_t>{});
    }
    // What a drop of the file hands to application sync: the target its shell item stands for.
    static std::wstring droppedTarget(const std::wstring& path)
    {
        IShellFolder* desktop = nullptr;
        EXPECT_EQ(SHGetDesktopFolder(&desktop), S_OK);
        PIDLIST_RELATIVE item = nullptr;
        std::wstring name = path;
        EXPECT_EQ(desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &item, nullptr), S_OK);
        desktop->Release();
        std::wstring fileName, target;
        EXPECT_TRUE(VMK::GetShellItemPath(item, fileName, target));
        ILFree(item);
        return target;
    }

private:
    ULONG_PTR gdiplus_ = 0;
};

// Decoded, these take 1 GiB or more; a few tens of megabytes above the start mean none was.
constexpr uint64_t kMostHeldForTheExport = uint64_t{64} << 20;

struct LargePicture {
    const char* what;
    std::vector<uint8_t> bytes;
};

// Valid pictures of 16,384 x 16,384 pixels in a few kilobytes (the BMP in 32 MB, the GIF in
// 180 KB), two whose first header states an icon's size, and a whole 2,048 x 2,048 picture of
// the logo's colour that any decoder takes.
std::vector<LargePicture> largePictures(const std::vector<uint8_t>& jpeg)
{
    return {
        {"1-bit PNG", test::bilevelPng(16384, 16384)},
        {"ICO of the 1-bit PNG", test::iconFileOf(test::bilevelPng(16384, 16384))},
        {"ICO of an icon-sized PNG, then the 1-bit PNG",
         test::iconFileOf({test::solidPng(44, 44, test::kCalculatorLogoColor), test::bilevelPng(16384, 16384)})},
        {"GIF of a 44 x 44 screen and a larger image",
         test::uniformGif(44, 44, 16384, 16384, test::kCalculatorLogoColor & 0xFFFFFF)},
        {"1-bit BMP", test::bilevelBmp(16384, 16384)},
        {"JPEG padded with comments", test::paddedJpeg(jpeg, 16384, 16384, 9)},
        {"progressive JPEG", test::paddedJpeg(test::progressiveJpegHeader(16, 16), 16384, 16384, 0)},
        {"2048 x 2048 PNG", test::solidPng(2048, 2048, test::kCalculatorLogoColor)},
    };
}

TEST_F(AppSyncIconsTest, TheBrandNamesIconsByDisplayNameAndKeepsEveryNameInTheFolder)
{
    start();
    store(test::kPainterImage, L"..\\..\\Painter", L"Racing");
    exportAll();
    const auto written = pngAt(iconFolder() + L"\\.._.._Painter.png");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->centre, kPainterIconColor);
    std::wstring common;
    product->getFolder(VMK::IStorage::kCommonDataFolder, common);
    EXPECT_FALSE(exists(common + L"\\..\\Painter.png"));
    EXPECT_FALSE(exists(common + L"\\Painter.png"));
}

// Records without a display name are named by their id: one shared ".png" would show the last
// one's icon beside all of them.
TEST_F(AppSyncIconsTest, TheBrandNamesTheIconOfARecordWithoutADisplayNameByItsId)
{
    start();
    const int painter = store(test::kPainterImage, L"", L"Racing");
    const int calculator = store(test::kCalculatorImage, L"", L"Racing");
    ASSERT_NE(painter, calculator);
    exportAll();
    const auto painterIcon = pngAt(iconFolder() + L"\\" + std::to_wstring(painter) + L".png");
    const auto calculatorIcon = pngAt(iconFolder() + L"\\" + std::to_wstring(calculator) + L".png");
    ASSERT_TRUE(painterIcon && calculatorIcon);
    EXPECT_EQ(painterIcon->centre, kPainterIconColor);
    EXPECT_NE(calculatorIcon->centre, kPainterIconColor);
    EXPECT_FALSE(exists(iconFolder() + L"\\.png"));
}

TEST_F(AppSyncIconsTest, TheBaseNamesIconsByRecordId)
{
    start(VMK::pluginBuilderOf<BaseIconsPlugin>());
    const int id = store(test::kPainterImage, L"Painter", L"Racing");
    exportAll();
    const auto written = pngAt(iconFolder() + L"\\" + std::to_wstring(id) + L".png");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->centre, kPainterIconColor);
    EXPECT_FALSE(exists(iconFolder() + L"\\Painter.png"));
}

TEST_F(AppSyncIconsTest, APackagedApplicationShowsItsManifestsLogoInItsScaledVariant)
{
    start();
    // The manifest names "Assets/Logo.png"; only "Assets\Logo.scale-100.png" exists.
    store(lower(test::kCalculatorImage), L"Contoso Calculator", L"Racing");
    exportAll();
    const auto written = pngAt(iconFolder() + L"\\Contoso Calculator.png");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width, 44u);
    EXPECT_EQ(written->centre, test::kCalculatorLogoColor);
}

// A FIFO in the logo's place held the plug-in's thread for good.
TEST_F(AppSyncIconsTest, ALogoThatIsNoFileLeavesTheApplicationsOwnIcon)
{
    for (const char* device : {static_cast<const char*>(nullptr), "/dev/zero"}) {
        test::NoFileInPlace notAFile(test::kCalculatorLogo, device);
        SCOPED_TRACE(notAFile.what());
        ASSERT_TRUE(notAFile.made());
        start();
        const std::wstring written = iconFolder() + L"\\Contoso Calculator.png";
        store(lower(test::kCalculatorImage), L"Contoso Calculator", L"Racing");
        exportAll();
        EXPECT_FALSE(notAFile.readerWaited());
        const auto icon = pngAt(written);
        ASSERT_TRUE(icon) << "the program file's icon stands in";
        EXPECT_NE(icon->centre, test::kCalculatorLogoColor);
        EXPECT_TRUE(notAFile.leftAsItWas());
        stop();
        DeleteFileW(written.c_str());
    }
}

TEST_F(AppSyncIconsTest, AJpegLogoIsWrittenAsPng)
{
    const std::wstring folder = L"C:\\Program Files\\WindowsApps\\Contoso.Photos_5.0.0.0_x64__8wekyb3d8bbwe";
    writeManifest(folder, "Assets\\Logo.jpg");
    {
        GpBitmap* bitmap = nullptr;
        GdipCreateBitmapFromScan0(24, 24, 0, PixelFormat32bppARGB, nullptr, &bitmap);
        GpGraphics* graphics = nullptr;
        GdipGetImageGraphicsContext(bitmap, &graphics);
        GdipGraphicsClear(graphics, 0xFF2040E0);
        GdipDeleteGraphics(graphics);
        const CLSID jpeg{0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        CreateDirectoryW((folder + L"\\Assets").c_str(), nullptr);
        ASSERT_EQ(GdipSaveImageToFile(bitmap, (folder + L"\\Assets\\Logo.scale-200.jpg").c_str(), &jpeg, nullptr), Ok);
        GdipDisposeImage(bitmap);
    }
    start();
    store(lower(test::kPhotosImage), L"Photos", L"Racing");
    exportAll();
    const auto written = pngAt(iconFolder() + L"\\Photos.png");
    ASSERT_TRUE(written) << "the page loads \"<display name>.png\"";
    EXPECT_EQ(written->width, 24u);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((written->centre >> shift) & 0xFF), (0x2040E0 >> shift) & 0xFF, 4);
    EXPECT_FALSE(exists(iconFolder() + L"\\Photos.jpg"));
}

TEST_F(AppSyncIconsTest, ALogoPathLeavingThePackageIsNotSearched)
{
    // Were the path followed, it would find the calculator's logo.
    writeManifest(L"C:\\Program Files\\WindowsApps\\Contoso.Maps_1.0.0.0_x64__8wekyb3d8bbwe",
                  "../Contoso.Calculator_1.2.3.0_x64__8wekyb3d8bbwe/Assets/Logo.png");
    start();
    store(lower(test::kMapsImage), L"Contoso Maps", L"Racing");
    exportAll();
    const auto written = pngAt(iconFolder() + L"\\Contoso Maps.png");
    EXPECT_TRUE(!written || written->centre != test::kCalculatorLogoColor);
}

TEST(LogoSearchPatternTest, ScaledVariantsMatchAndPathsOutOfThePackageAreRefused)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Assets/Logo.png", L"Assets\\*Logo*.png"},
        {L"Assets\\Images/Store Logo.png", L"Assets\\Images\\*Store Logo*.png"},
        {L"Logo.png", L"*Logo*.png"},
        {L"Assets/Logo", L"Assets\\*Logo"},
        {L"..\\..\\x.png", L""},
        {L"Assets/../../x.png", L""},
        {L"Assets/.../x.png", L""},
        {L"C:\\Windows\\x.png", L""},
        {L"C:x.png", L""},
        {L"\\Windows\\x.png", L""},
        {L"/Windows/x.png", L""},
        {L"\\\\server\\share\\x.png", L""},
        {L"", L""},
    };
    for (const auto& [logo, pattern] : cases)
        EXPECT_EQ(VMK::LogoSearchPattern(logo), pattern) << std::string(logo, logo + wcslen(logo));
}

TEST_F(AppSyncIconsTest, ADropsIconsAreWrittenBeforeThePageIsToldAndThenDestroyed)
{
    start();
    const std::wstring modelId = L"Contoso.Notes_8wekyb3d8bbwe!App";
    NoticeWatcher watcher(iconFolder() + L"\\Notes Pad.png");
    product->addListener(VMK::kDataEventKind, VMK::kAppSyncPluginId, &watcher);
    const HICON notes = solidIcon(0xFF10C0A0);
    const HICON painter = solidIcon(0xFFA0A0A0);
    VMK::AppSyncPlugin::onFilesDropped({modelId + L",Notes Pad", test::kPainterImage},
                                       {{modelId, notes}, {L"painter.exe", painter}, {L"none", nullptr}});
    ASSERT_TRUE(test::waitUntil([&] { return watcher.told.load(); }));
    product->removeListener(VMK::kDataEventKind, VMK::kAppSyncPluginId, &watcher);
    EXPECT_TRUE(watcher.fileThen.load()) << "the page reloads only once the files exist";

    // The packaged application's icon under its key, and again under its display name.
    for (const std::wstring& name : {modelId, std::wstring(L"Notes Pad")}) {
        const auto written = pngAt(iconFolder() + L"\\" + name + L".png");
        ASSERT_TRUE(written);
        EXPECT_EQ(written->centre, 0xFF10C0A0u);
    }
    EXPECT_TRUE(pngAt(iconFolder() + L"\\painter.exe.png"));
    EXPECT_EQ(win32::modules::iconImage(notes), nullptr) << "destroyed once saved";
    EXPECT_EQ(win32::modules::iconImage(painter), nullptr);
}

// A 55 KB logo of 16,384 x 16,384 pixels took the program from 11 MB to 1.8 GB, and a job that
// ran out of memory left Exit waiting for good.
TEST_F(AppSyncIconsTest, ALogoOfMorePixelsThanAnIconNeedsIsNotDecodedAndTheApplicationsOwnIconStays)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    auto& disk = machine().component<sim::Disk>();
    for (LargePicture& logo : largePictures(smallJpeg())) {
        SCOPED_TRACE(logo.what);
        ASSERT_TRUE(disk.writeFile(test::kCalculatorLogo, logo.bytes));
        logo.bytes = {};
        machine().debugOutput().clear();
        // The list's change exports the icons too, on the plug-in's thread.
        const uint64_t before = test::peakMemoryHeld();
        start();
        const std::wstring written = iconFolder() + L"\\Contoso Calculator.png";
        store(lower(test::kCalculatorImage), L"Contoso Calculator", L"Racing");
        exportAll();
        EXPECT_LT(test::peakMemoryHeld() - before, kMostHeldForTheExport);
        EXPECT_TRUE(saidNotDecoded(test::kCalculatorLogo));
        const auto icon = pngAt(written);
        ASSERT_TRUE(icon) << "the program file's icon stands in";
        EXPECT_LE(icon->width, 256u);
        EXPECT_NE(icon->centre, test::kCalculatorLogoColor);
        stop();
        ASSERT_TRUE(DeleteFileW(written.c_str()));
    }
}

TEST_F(AppSyncIconsTest, ADroppedIconFileOfMorePixelsThanAnIconNeedsIsNotDecoded)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    const std::wstring modelId = L"Contoso.Notes_8wekyb3d8bbwe!App";
    auto& disk = machine().component<sim::Disk>();
    for (LargePicture& dropped : largePictures(smallJpeg())) {
        SCOPED_TRACE(dropped.what);
        start();
        const std::wstring copy = iconFolder() + L"\\Notes Pad.png";
        ASSERT_TRUE(disk.createFolders(iconFolder()));
        ASSERT_TRUE(disk.writeFile(iconFolder() + L"\\" + modelId + L".png", dropped.bytes));
        dropped.bytes = {};
        machine().debugOutput().clear();
        const uint64_t before = test::peakMemoryHeld();
        store(modelId, L"Notes Pad", L"Racing");
        exportAll();
        EXPECT_LT(test::peakMemoryHeld() - before, kMostHeldForTheExport);
        EXPECT_TRUE(saidNotDecoded(iconFolder() + L"\\" + modelId + L".png"));
        EXPECT_FALSE(exists(copy));
        stop();
        DeleteFileW(copy.c_str());
    }
    // An icon-sized one is still copied.
    start();
    ASSERT_TRUE(disk.writeFile(iconFolder() + L"\\" + modelId + L".png", test::solidPng(44, 44, 0xFF10C0A0)));
    store(modelId, L"Notes Pad", L"Racing");
    exportAll();
    const auto copied = pngAt(iconFolder() + L"\\Notes Pad.png");
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->centre, 0xFF10C0A0u);
}

} // namespace

namespace {

// A program file of 2 GB (its code, a hole on the machine's disk) took the program from 11 MB to
// 2.1 GB and the application-sync thread four minutes when it was added, and as much at every
// start with it listed. Dropped and listed, it now shows its icon and description at the cost of
// a small program: what the process reads and the most it holds.
TEST_F(AppSyncIconsTest, AProgramOfGigabytesIsListedAtTheCostOfASmallOne)
{
    struct Cost {
        uint64_t read = 0;
        uint64_t held = 0;
    };
    struct Program {
        const wchar_t* path;
        uint64_t codeBytes;
        uint32_t iconColor;
        const wchar_t* description;
        Cost add;
        Cost nextStart;
    };
    Program programs[] = {
        {L"C:\\Program Files\\Tools\\small.exe", 64 * 1024, 0xFF20A040, L"Small Tool", {}, {}},
        {L"C:\\Program Files\\Tools\\large.exe", uint64_t{2} << 30, 0xFF4020A0, L"Large Tool", {}, {}},
    };
    const auto now = [] { return Cost{test::bytesRead(), test::peakMemoryHeld()}; };
    const auto since = [&now](const Cost& before) {
        const Cost after = now();
        return Cost{after.read - before.read, after.held - before.held};
    };
    for (Program& program : programs) {
        SCOPED_TRACE(testing::Message() << program.codeBytes << " bytes of code");
        ASSERT_TRUE(test::writeProgramFile(
            program.path, test::programResources(48, program.iconColor, program.description), program.codeBytes));
        ASSERT_GT(test::fileSize(program.path), program.codeBytes);
        start();
        Cost before = now();
        const size_t told = events.count(L"setting_changed");
        VMK::AppSyncPlugin::onFilesDropped({droppedTarget(program.path)}, {});
        ASSERT_TRUE(test::waitUntil([&] { return events.count(L"setting_changed") > told; }));
        program.add = since(before);
        stop();

        before = now();
        start();
        exportAll();
        program.nextStart = since(before);
        VMK::AppTuningRecord listed;
        ASSERT_TRUE(VMK::AppSyncStore::existing()->findRecord(VMK::AppID(lower(program.path), L"", L"", 0, 0), listed));
        EXPECT_EQ(VMK::RecordText(listed.name), program.description);
        const auto icon = pngAt(iconFolder() + L"\\" + program.description + L".png");
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->centre, program.iconColor);
        stop();
    }
    // The small program's run came first and made every one-time allocation; a few megabytes
    // more are the large one's at most, where reading its code took 2 GB.
    constexpr uint64_t kFewMegabytes = uint64_t{16} << 20;
    const Program& small = programs[0];
    const Program& large = programs[1];
    EXPECT_LT(large.add.read, small.add.read + kFewMegabytes);
    EXPECT_LT(large.add.held, kFewMegabytes);
    EXPECT_LT(large.nextStart.read, small.nextStart.read + kFewMegabytes);
    EXPECT_LT(large.nextStart.held, kFewMegabytes);
}

} // namespace
