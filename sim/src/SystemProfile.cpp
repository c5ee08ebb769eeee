/*
 * Reads the <system> element of the machine description once, in the constructor, and keeps the
 * fixed facts the simulated Windows reports: architecture, elevation, computer, workgroup and user
 * names, the program path, three language ids and the Windows version. Each missing attribute
 * takes a default, so an empty description gives a 64-bit system with version 10.0, build 19045. A
 * bad architecture or language id throws std::runtime_error. folder() later builds the well-known
 * folder paths from the stored user name and architecture.
 */
#include "sim/SystemProfile.h"

#include "sim/Text.h"

#include <cstdlib>
#include <stdexcept>

namespace sim {
namespace {

// Language ids are written as "0x0409" or as decimal.
uint16_t languageAttribute(const pugi::xml_node& node, const char* name, uint16_t fallback)
{
    // An attribute that is absent, or one on a <language> node that is absent, reads as an empty
    // string and so gives the fallback.
    const char* text = node.attribute(name).value();
    if (!*text)
        return fallback;
    char* end = nullptr;
    // Base 0 lets strtoul accept both forms: "0x0409" and "1033" both give 1033. Leftover
    // characters, or a value above 0xFFFF, throw.
    const unsigned long value = std::strtoul(text, &end, 0);
    if (*end || value > 0xFFFF)
        throw std::runtime_error(std::string("machine description: <system> ") + name + " \"" + text +
                                 "\" is not a language id");
    return static_cast<uint16_t>(value);
}

std::wstring textAttribute(const pugi::xml_node& node, const char* name, const char* fallback)
{
    const char* text = node.attribute(name).value();
    return fromUtf8(*text ? text : fallback);
}

} // namespace

SystemProfile::SystemProfile(Machine& machine)
{
    const pugi::xml_node system = machine.description().child("system");
    const std::string architecture = system.attribute("architecture").as_string("x64");
    if (architecture != "x64" && architecture != "x86")
        throw std::runtime_error("machine description: <system> architecture must be x64 or x86");
    is64Bit_ = architecture == "x64";
    elevated_ = system.attribute("elevated").as_bool(false);
    computerName_ = textAttribute(system, "computer-name", "DESKTOP-PC");
    workgroup_ = textAttribute(system, "workgroup", "WORKGROUP");
    userName_ = textAttribute(system, "user", "User");
    // On x64 the default program path lies under the 32-bit program folder, which matches what
    // folder(ProgramFilesX86) returns there.
    programPath_ = textAttribute(system, "program", is64Bit_ ? "C:\\Program Files (x86)\\Monovue\\Monovue.exe"
                                                             : "C:\\Program Files\\Monovue\\Monovue.exe");

    const pugi::xml_node language = system.child("language");
    // The user language is read first because it is the fallback for both the system and UI
    // languages.
    userLanguage_ = languageAttribute(language, "user", 0x0409);
    systemLanguage_ = languageAttribute(language, "system", userLanguage_);
    uiLanguage_ = languageAttribute(language, "ui", userLanguage_);

    const pugi::xml_node windows = system.child("windows");
    windows_.major = windows.attribute("major").as_uint(10);
    windows_.minor = windows.attribute("minor").as_uint(0);
    windows_.build = windows.attribute("build").as_uint(19045);
    windows_.servicePackMajor = static_cast<uint16_t>(windows.attribute("service-pack").as_uint(0));
    if (windows_.servicePackMajor)
        windows_.servicePack = L"Service Pack " + std::to_wstring(windows_.servicePackMajor);
    const std::string product = windows.attribute("product-type").as_string("workstation");
    // Any product-type other than server or domain-controller, including an unknown one, gives 1.
    windows_.productType = product == "server" ? 3 : product == "domain-controller" ? 2 : 1;
}

std::wstring SystemProfile::folder(KnownFolder folder) const
{
    const std::wstring profile = L"C:\\Users\\" + userName_;
    switch (folder) {
    case KnownFolder::Windows:
        return L"C:\\Windows";
    case KnownFolder::System:
        return L"C:\\Windows\\System32";
    case KnownFolder::ProgramFiles:
    case KnownFolder::ProgramFilesX86:
        // Both return the 32-bit program folder: on x64 that is the (x86) folder, and on x86 it is
        // the only one. ProgramFilesNative always gives C:\Program Files.
        return is64Bit_ ? L"C:\\Program Files (x86)" : L"C:\\Program Files";
    case KnownFolder::ProgramFilesNative:
        return L"C:\\Program Files";
    case KnownFolder::CommonAppData:
        return L"C:\\ProgramData";
    case KnownFolder::UserProfile:
        return profile;
    case KnownFolder::RoamingAppData:
        return profile + L"\\AppData\\Roaming";
    case KnownFolder::LocalAppData:
        return profile + L"\\AppData\\Local";
    case KnownFolder::Desktop:
        return profile + L"\\Desktop";
    case KnownFolder::Documents:
        return profile + L"\\Documents";
    case KnownFolder::Startup:
        return profile + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
    case KnownFolder::Temp:
        return profile + L"\\AppData\\Local\\Temp";
    }
    return {};
}

} // namespace sim
