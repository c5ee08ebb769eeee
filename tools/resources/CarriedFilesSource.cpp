/*
 * Generates a C++ source that embeds each module as a byte array kFileN. It lists the arrays with
 * their names in kFiles, which the C function monovue_carried_files returns along with its count.
 */
#include "CarriedFilesSource.h"

#include <cstdio>

namespace resources {

std::string carriedFilesSource(const std::vector<CarriedModule>& modules)
{
    std::string out = "// Made by monovue-resources from the program's resource scripts.\n"
                      "#include \"CarriedFiles.h\"\n\nnamespace {\n\n";
    for (size_t i = 0; i < modules.size(); ++i) {
        out += "const unsigned char kFile" + std::to_string(i) + "[] = {";
        for (size_t b = 0; b < modules[i].bytes.size(); ++b) {
            char number[16];
            // A new indented line starts before bytes 0, 24, 48 and so on.
            std::snprintf(number, sizeof number, "%s%u,", b % 24 ? "" : "\n    ", modules[i].bytes[b]);
            out += number;
        }
        out += "\n};\n";
    }
    out += "\nconst win32::modules::CarriedFile kFiles[] = {\n";
    for (size_t i = 0; i < modules.size(); ++i) {
        std::string name;
        for (wchar_t c : modules[i].name)
            name += c >= 0x20 && c < 0x7F && c != L'"' && c != L'\\' ? static_cast<char>(c) : '_';
        out += "    {L\"" + name + "\", kFile" + std::to_string(i) + ", sizeof kFile" + std::to_string(i) + "},\n";
    }
    out += "};\n\n} // namespace\n\n"
           "extern \"C\" const win32::modules::CarriedFile* monovue_carried_files(std::size_t* count)\n{\n"
           "    *count = sizeof kFiles / sizeof kFiles[0];\n    return kFiles;\n}\n";
    return out;
}

} // namespace resources
