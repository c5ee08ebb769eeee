// monovue-resources: the build's tool for the resources of the product's modules.
//
//   monovue-resources module OUTPUT INPUT.res
//       converts the resource compiler's output into the simulated machine's module format
//   monovue-resources carry OUTPUT.cpp [NAME=]MODULE...
//       writes the source through which the Linux program carries those module files (a
//       MODULE without NAME= is the program's own file)
//   monovue-resources list FILE
//       lists the resources of a Windows program or library (PE) or of a .res file
#include "CarriedFilesSource.h"
#include "ModuleResources.h"
#include "PeResourceReader.h"
#include "ResFileReader.h"

#include <sim/Text.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<uint8_t>> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The whole file is read at once; nullopt only when it cannot be opened.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeBytes(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A stream that failed to open or write stays failed, so the flush result reports those
    // failures too.
    return static_cast<bool>(out.flush());
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "monovue-resources: %s\n", message.c_str());
    return 1;
}

std::optional<std::vector<resources::ResourceEntry>> readEntries(const std::string& path, std::string& error)
{
    const auto bytes = readBytes(path);
    if (!bytes) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    // A PE file begins with "MZ"; anything else is tried as a .res file, and its message is set
    // here because readResFile gives none.
    if (bytes->size() >= 2 && (*bytes)[0] == 'M' && (*bytes)[1] == 'Z')
        return resources::readPeResources(*bytes, error);
    auto entries = resources::readResFile(*bytes);
    if (!entries)
        error = path + " is neither a Windows module nor a .res file";
    return entries;
}

int convert(const std::string& output, const std::string& input)
{
    std::string error;
    const auto entries = readEntries(input, error);
    // moduleFile runs only when the entries were read, and either failure is reported through the
    // same error text.
    const auto file = entries ? resources::moduleFile(*entries, error) : std::nullopt;
    if (!file)
        return fail(input + ": " + error);
    const std::vector<uint8_t> bytes = file->bytes();
    return writeBytes(output, bytes.data(), bytes.size()) ? 0 : fail("cannot write " + output);
}

int carry(const std::string& output, const std::vector<std::string>& modules)
{
    std::vector<resources::CarriedModule> carried;
    for (const std::string& argument : modules) {
        // Only the first '=' splits the argument, so the path after it may hold further '='
        // characters.
        const size_t equals = argument.find('=');
        const std::string path = equals == std::string::npos ? argument : argument.substr(equals + 1);
        auto bytes = readBytes(path);
        // Every file must parse in the machine's module format; the first one that does not stops
        // the run before any output is written.
        if (!bytes || !sim::ResourceFile::parse(*bytes))
            return fail(path + " is not a module file of the machine");
        carried.push_back({equals == std::string::npos ? L"" : sim::fromUtf8(argument.substr(0, equals)), *bytes});
    }
    const std::string source = resources::carriedFilesSource(carried);
    return writeBytes(output, source.data(), source.size()) ? 0 : fail("cannot write " + output);
}

int list(const std::string& input)
{
    std::string error;
    const auto entries = readEntries(input, error);
    if (!entries)
        return fail(input + ": " + error);
    for (const auto& entry : *entries)
        std::printf("type %s name %s language 0x%04X %zu bytes\n", entry.type.display().c_str(),
                    entry.name.display().c_str(), entry.language, entry.data.size());
    // After printing the entries, the listing converts them as the module command would, so
    // entries that cannot be converted still end with a failure.
    const auto file = resources::moduleFile(*entries, error);
    if (!file)
        return fail(input + ": " + error);
    // Version strings are printed only when the converted file has version data.
    if (file->version()) {
        for (const auto& table : file->version()->tables) {
            for (const auto& [name, value] : table.strings)
                std::printf("version %s: %s\n", sim::toUtf8(name).c_str(), sim::toUtf8(value).c_str());
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Each command needs its exact argument count except carry, which takes any number of modules,
    // none included.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 3 && arguments[0] == "module")
        return convert(arguments[1], arguments[2]);
    if (arguments.size() >= 2 && arguments[0] == "carry")
        return carry(arguments[1], {arguments.begin() + 2, arguments.end()});
    if (arguments.size() == 2 && arguments[0] == "list")
        return list(arguments[1]);
    std::fprintf(stderr, "usage: monovue-resources module OUTPUT INPUT.res\n"
                         "       monovue-resources carry OUTPUT.cpp [NAME=]MODULE...\n"
                         "       monovue-resources list FILE\n");
    // A wrong command line exits with 2, apart from the 1 that each failing command returns.
    return 2;
}
