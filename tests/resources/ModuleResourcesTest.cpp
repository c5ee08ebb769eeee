// The resources of the program and its language libraries: what the Linux build's modules
// serve, what the Windows build's files hold (read back from the built files), and that the
// two are the same.
#include "support/MachineTest.h"
#include "support/RequiredTool.h"

#include <ModuleResources.h>
#include <PeResourceReader.h>

#include <sim/ResourceFile.h>
#include <sim/Text.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

struct Text {
    uint32_t id;
    const wchar_t* english;
};

// Texts the tray menu, the shell menu, the hotkey balloons and the other subsystems load by id,
// with the program's own English wording.
constexpr Text kEnglishTexts[] = {
    {103, L"Exit"}, {104, L"About"}, {106, L"Tilewise"}, {107, L"Identify Tilewise"}, {108, L"Disable Tilewise"},
    {109, L"Enable Tilewise"}, {110, L"Check for Update"}, {111, L"Technical Support"}, {113, L"Tune Display"},
    {115, L"No change"}, {119, L"sRGB"}, {121, L"Standard"}, {122, L"Scenery"}, {123, L"Reading"},
    {124, L"Darkroom"}, {125, L"User"}, {126, L"Disable Partition"}, {127, L"Enable Partition"},
    {128, L"Identify Partition"}, {129, L"Find Windows"}, {130, L"Racing"}, {131, L"FPS"}, {132, L"RTS/RPG"},
    {133, L"Cinema"}, {134, L"Desktop Partition"}, {140, L"Theater"}, {141, L"Night View"}, {142, L"Game"},
    {143, L"MOBA"},
    {145, L"This Hot Key combination is already in use. Please choose another combination."},
    {147, L"Off"}, {148, L"Red Dial"}, {149, L"Green Dial"}, {150, L"Red Cross Hair"}, {151, L"Green Cross Hair"},
    {152, L"Red Target Point"}, {153, L"Green Target Point"}, {154, L"Darklift Level 0"}, {157, L"Darklift Level 3"},
    {158, L"Off"}, {159, L"1.5x"}, {160, L"1.7x"}, {161, L"2.0x"}, {162, L"Auto ( Dynamic Adjustment )"},
    {164, L"Red"}, {165, L"Green"}, {166, L"Click to Undo the last action"},
    {167, L"Click to Save the Customized setting"}, {168, L"Click to Exit edit mode without saving"},
    {170, L"Off"}, {171, L"Small Window 1.5x"}, {174, L"Large Window 1.5x"}, {176, L"Large Window 2.0x"},
    {178, L"Cyan Target Point"}, {179, L"Green Cross #1"}, {180, L"Green Cross #2"}, {181, L"Cyan Cross #1"},
    {182, L"Cyan Cross #2"}, {183, L"Cyan"}, {184, L"1.2x"},
};

struct Module {
    const char* name;            // of the test case
    const char* file;
    uint32_t fileType;           // 1 a program, 2 a library
    bool english;
    const wchar_t* exitText;     // string 103
    const wchar_t* autoText;     // string 162
    const wchar_t* description;  // in the version block, in the module's language
};

constexpr Module kModules[] = {
    {"Program", "Monovue.exe", 1, true, L"Exit", L"Auto ( Dynamic Adjustment )", L"TAVO Monovue"},
    {"English", "resource-en.dll", 2, true, L"Exit", L"Auto ( Dynamic Adjustment )", L"TAVO Monovue English texts"},
    {"German", "resource-de.dll", 2, false, L"Beenden", L"Automatisch (dynamische Anpassung)",
     L"Deutsche Texte f\u00fcr TAVO Monovue"},
};

void PrintTo(const Module& module, std::ostream* out)
{
    *out << module.file;
}

// In one read: the Windows builds' debug files run to tens of megabytes, which a copy byte by
// byte took seconds over in the sanitizer build, and past CTest's limit on a loaded host.
std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return in ? bytes : std::vector<uint8_t>{};
}

std::wstring versionText(const sim::VersionInfo& version, const std::wstring& name)
{
    for (const auto& [key, value] : version.tables.at(0).strings) {
        if (key == name)
            return value;
    }
    return L"<missing>";
}

// The version the installation writes to the product key, as the default machine has it.
std::wstring installedVersion()
{
    test::ScopedMachine machine;
    wchar_t text[64] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Vellmark\\TAVO Monovue", L"Version", RRF_RT_REG_SZ, nullptr,
                     text, &size) != ERROR_SUCCESS)
        return L"<none>";
    return text;
}

class LinuxModulesTest : public testing::TestWithParam<Module> {};

TEST_P(LinuxModulesTest, ServeTheTextsTheIconAndTheProductsVersion)
{
    const Module& module = GetParam();
    const auto file = sim::ResourceFile::parse(readFile(std::filesystem::path(MONOVUE_MODULES_DIR) / module.file));
    ASSERT_TRUE(file) << module.file;

    ASSERT_TRUE(file->string(103) && file->string(162));
    EXPECT_EQ(*file->string(103), module.exitText);
    EXPECT_EQ(*file->string(162), module.autoText);
    for (const Text& text : kEnglishTexts) {
        ASSERT_TRUE(file->string(text.id)) << module.file << " lacks string " << text.id;
        if (module.english)
            EXPECT_EQ(*file->string(text.id), text.english) << text.id;
    }

    // The start-up loads icon 128 from the language library when one is loaded, else from the program.
    const sim::ResourceFile::Image* icon = file->icon(128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    EXPECT_EQ(icon->pixels.front() >> 24, 0u) << "the corner is transparent";
    EXPECT_EQ(icon->pixels[16 * 32 + 16] >> 24, 0xFFu) << "the screen is opaque";

    const auto& version = file->version();
    ASSERT_TRUE(version);
    const std::wstring installed = installedVersion();
    EXPECT_EQ(versionText(*version, L"ProductName"), L"TAVO Monovue");
    EXPECT_EQ(versionText(*version, L"ProductVersion"), installed);
    EXPECT_EQ(versionText(*version, L"FileVersion"), installed);
    EXPECT_EQ(versionText(*version, L"OriginalFilename"), sim::fromUtf8(module.file));
    EXPECT_EQ(versionText(*version, L"FileDescription"), module.description);
    EXPECT_EQ(version->productVersion, sim::VersionInfo::parseVersion(sim::toUtf8(installed)));
    EXPECT_EQ(version->fileType, module.fileType);
}

INSTANTIATE_TEST_SUITE_P(Modules, LinuxModulesTest, testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.name); });

// The files tools/build-windows.sh made; skipped where there is no Windows build.
class WindowsBuildTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(folder_ / "app/Monovue.exe"))
            SKIP_FOR_MISSING_TOOL("no Windows build in " + folder_.string() + " (tools/build-windows.sh makes it)");
    }

    // The resources of a file of the program's folder, or of another file of the build (a path with a folder).
    std::vector<resources::ResourceEntry> entries(const std::string& file)
    {
        std::string error;
        const std::filesystem::path path = file.find('/') == std::string::npos ? folder_ / "app" / file : folder_ / file;
        auto read = resources::readPeResources(readFile(path), error);
        EXPECT_TRUE(read) << file << ": " << error;
        return read ? *read : std::vector<resources::ResourceEntry>{};
    }

    const std::filesystem::path folder_ = MONOVUE_WINDOWS_BUILD;
};

TEST_F(WindowsBuildTest, ExecutableHoldsItsIconVersionBlockManifestAndStringTables)
{
    const auto resources = entries("Monovue.exe");
    std::string error;

    const auto icons = resources::iconGroup(resources, 128, error);
    ASSERT_TRUE(icons) << error;
    std::vector<int> sizes;
    for (const auto& image : *icons)
        sizes.push_back(image.width);
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
    // Explorer's large views take the 256 pixel image, which Windows reads PNG-compressed.
    const auto group = std::find_if(resources.begin(), resources.end(), [](const auto& entry) {
        return entry.type.is(resources::kTypeGroupIcon) && entry.name.is(128);
    });
    ASSERT_NE(group, resources.end());
    ASSERT_EQ(group->data.size(), 6u + 5 * 14);
    const uint16_t largeId = resources::read16(&group->data[6 + 4 * 14 + 12]);
    EXPECT_EQ(group->data[6 + 4 * 14], 0) << "a width of 0 stands for 256";
    const auto large = std::find_if(resources.begin(), resources.end(), [&](const auto& entry) {
        return entry.type.is(resources::kTypeIcon) && entry.name.is(largeId);
    });
    ASSERT_NE(large, resources.end());
    ASSERT_GE(large->data.size(), 8u);
    EXPECT_EQ(std::string(large->data.begin() + 1, large->data.begin() + 4), "PNG");
    EXPECT_EQ(icons->back().height, 256);
    EXPECT_EQ(icons->back().pixels.front() >> 24, 0u) << "the corner is transparent";
    EXPECT_EQ(icons->back().pixels[128 * 256 + 128] >> 24, 0xFFu) << "the screen is opaque";

    const auto version = std::find_if(resources.begin(), resources.end(), [](const auto& entry) {
        return entry.type.is(resources::kTypeVersion) && entry.name.is(1);
    });
    ASSERT_NE(version, resources.end());
    const auto decoded = sim::VersionInfo::decode(version->data.data(), version->data.size(), 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(versionText(*decoded, L"ProductName"), L"TAVO Monovue");
    EXPECT_EQ(versionText(*decoded, L"ProductVersion"), installedVersion());

    const auto manifest = std::find_if(resources.begin(), resources.end(), [](const auto& entry) {
        return entry.type.is(resources::kTypeManifest) && entry.name.is(1);
    });
    ASSERT_NE(manifest, resources.end());
    const std::string text(manifest->data.begin(), manifest->data.end());
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos) << text;
    EXPECT_NE(text.find("version=\"" + sim::toUtf8(installedVersion()) + "\""), std::string::npos) << text;
    // The program asks for per-monitor awareness itself; a manifest entry would make that call fail.
    EXPECT_EQ(text.find("dpiAware"), std::string::npos) << text;

    const auto strings = resources::stringTable(resources, error);
    ASSERT_TRUE(strings) << error;
    for (const Text& expected : kEnglishTexts) {
        ASSERT_TRUE(strings->count(expected.id)) << expected.id;
        EXPECT_EQ(strings->at(expected.id), expected.english);
    }
}

// A file the Windows build ships, with the language its resources are marked with.
struct ShippedFile {
    const char* path;             // in the build folder
    const char* fileName;         // its version block's own name
    uint16_t language;
    bool manifest;                // a program's, asking for the user's own rights
    const wchar_t* description;   // in its language
};

constexpr ShippedFile kShippedFiles[] = {
    {"Monovue.exe", "Monovue.exe", 0x0409, true, L"TAVO Monovue"},
    {"resource-en.dll", "resource-en.dll", 0x0409, false, L"TAVO Monovue English texts"},
    {"resource-de.dll", "resource-de.dll", 0x0407, false, L"Deutsche Texte f\u00fcr TAVO Monovue"},
    {"tools/probe/monovue-probe.exe", "monovue-probe.exe", 0x0409, true, L"TAVO Monovue display probe"},
};

// Explorer's Details page and the language Windows picks a library's resources by read these.
TEST_F(WindowsBuildTest, EveryShippedFileCarriesAVersionBlockInItsLanguage)
{
    for (const ShippedFile& shipped : kShippedFiles) {
        SCOPED_TRACE(shipped.path);
        const auto resources = entries(shipped.path);
        for (const resources::ResourceEntry& entry : resources)
            EXPECT_EQ(entry.language, shipped.language) << "resource " << entry.type.display() << " " << entry.name.display();
        const auto version = std::find_if(resources.begin(), resources.end(), [](const auto& entry) {
            return entry.type.is(resources::kTypeVersion);
        });
        ASSERT_NE(version, resources.end());
        const auto decoded = sim::VersionInfo::decode(version->data.data(), version->data.size(), 2);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->tables.at(0).language, shipped.language);
        EXPECT_EQ(versionText(*decoded, L"OriginalFilename"), sim::fromUtf8(shipped.fileName));
        EXPECT_EQ(versionText(*decoded, L"FileDescription"), shipped.description);
        EXPECT_EQ(versionText(*decoded, L"ProductVersion"), installedVersion());

        const auto manifest = std::find_if(resources.begin(), resources.end(), [](const auto& entry) {
            return entry.type.is(resources::kTypeManifest) && entry.name.is(1);
        });
        ASSERT_EQ(manifest != resources.end(), shipped.manifest);
        if (shipped.manifest) {
            const std::string text(manifest->data.begin(), manifest->data.end());
            EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << text;
        }
    }
}

// Both builds compile the same scripts; this shows the conversion for Linux loses nothing.
TEST_F(WindowsBuildTest, LinuxModulesServeWhatTheWindowsFilesHold)
{
    for (const Module& module : kModules) {
        std::string error;
        const auto converted = resources::moduleFile(entries(module.file), error);
        ASSERT_TRUE(converted) << module.file << ": " << error;
        EXPECT_TRUE(converted->bytes() == readFile(std::filesystem::path(MONOVUE_MODULES_DIR) / module.file))
            << module.file << " differs between the builds";
    }
}

TEST_F(WindowsBuildTest, ShippedExecutablesKeepTheirDebugInformationBesideThem)
{
    for (const char* file : {"app/Monovue.exe", "tools/probe/monovue-probe.exe"}) {
        const auto sections = resources::peSectionNames(readFile(folder_ / file));
        ASSERT_FALSE(sections.empty()) << file;
        EXPECT_TRUE(std::none_of(sections.begin(), sections.end(),
                                 [](const std::string& name) { return name.rfind(".debug", 0) == 0; }))
            << file << " carries debug information";
        EXPECT_NE(std::find(sections.begin(), sections.end(), ".gnu_debuglink"), sections.end()) << file;
        const auto debug = resources::peSectionNames(readFile(folder_ / (std::string(file) + ".debug")));
        EXPECT_NE(std::find(debug.begin(), debug.end(), ".debug_info"), debug.end()) << file << ".debug";
    }
}

// The architecture a PE file is built for, as a manifest names it; "" for another one.
std::string architectureOf(const std::vector<uint8_t>& file)
{
    if (file.size() < 0x40)
        return "";
    const uint32_t header = file[0x3C] | file[0x3D] << 8 | file[0x3E] << 16 | static_cast<uint32_t>(file[0x3F]) << 24;
    if (file.size() < header + 6 || file[header] != 'P' || file[header + 1] != 'E')
        return "";
    const uint16_t machine = static_cast<uint16_t>(file[header + 4] | file[header + 5] << 8);
    return machine == 0x14C ? "x86" : machine == 0x8664 ? "amd64" : "";
}

// The processorArchitecture of a manifest's own identity (its first assemblyIdentity).
std::string manifestArchitecture(const std::string& manifest)
{
    const size_t identity = manifest.find("<assemblyIdentity");
    const size_t end = manifest.find('>', identity);
    const std::string attribute = "processorArchitecture=\"";
    const size_t at = manifest.find(attribute, identity);
    if (identity == std::string::npos || at == std::string::npos || at > end)
        return "<none>";
    const size_t from = at + attribute.size();
    return manifest.substr(from, manifest.find('"', from) - from);
}

// Windows refuses to start a program whose manifest names another architecture than its own
// (a side-by-side configuration error): every executable of both Windows builds that carries a
// manifest names its own.
TEST(WindowsBuildsTest, EveryManifestNamesTheArchitectureOfItsExecutable)
{
    int programs = 0;
    for (const std::filesystem::path folder : {MONOVUE_WINDOWS_BUILD, MONOVUE_WINDOWS64_BUILD}) {
        if (!std::filesystem::exists(folder / "app/Monovue.exe"))
            continue;
        ++programs;
        bool programHasOne = false;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::filesystem::path& path = entry.path();
            if (path.extension() != ".exe" || path.string().find("CMakeFiles") != std::string::npos)
                continue;
            const std::vector<uint8_t> file = readFile(path);
            std::string error;
            const auto resources = resources::readPeResources(file, error);
            ASSERT_TRUE(resources) << path << ": " << error;
            for (const resources::ResourceEntry& resource : *resources) {
                if (!resource.type.is(resources::kTypeManifest))
                    continue;
                const std::string architecture = manifestArchitecture(std::string(resource.data.begin(), resource.data.end()));
                EXPECT_TRUE(architecture == architectureOf(file) || architecture == "*")
                    << path << " is built for " << architectureOf(file) << ", its manifest names " << architecture;
                programHasOne |= path.filename() == "Monovue.exe";
            }
        }
        EXPECT_TRUE(programHasOne) << folder << ": Monovue.exe carries no manifest";
    }
    if (programs == 0)
        GTEST_SKIP() << "no Windows build (tools/build-windows.sh makes them)";
}

} // namespace
