/*
 * Builds machine descriptions for the tests. brandEdidHex turns a real monitor's EDID into a brand
 * one. shippedMachine reads a description from MONOVUE_MACHINES_DIR, and shippedMachineSteppedWith
 * applies exact-text edits to it. Each edit throws if its text is missing, so a shipped file that
 * changes fails loudly rather than quietly.
 */
#include "BrandDesk.h"

#include "support/TestEdids.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test {

// The maker's PnP code "KWZ", the product code and monitor name given, one block with its
// checksum.
std::string brandEdidHex(uint16_t productCode, const std::string& name)
{
    std::vector<unsigned char> edid = edidBytes("021_Dell_DEL40EE");
    // Keeps only the base block of 128 bytes and drops any extension blocks.
    edid.resize(128);
    edid[126] = 0; // no extension blocks follow
    edid[8] = 0x2E; // K W Z in five-bit letters
    edid[9] = 0xFA;
    // The product code is stored low byte first: 0x2701 gives byte 10 = 0x01 and byte 11 = 0x27.
    edid[10] = static_cast<unsigned char>(productCode & 0xFF);
    edid[11] = static_cast<unsigned char>(productCode >> 8);
    renameEdid(edid, name);
    // Runs after every byte edit, renaming included, so the checksum covers the final block.
    mendEdidChecksum(edid);
    return edidHexOf(edid);
}

// The machines shipped for people to try the program on are the tests' machines too.
std::string shippedMachine(const std::string& name)
{
    const std::string path = std::string(MONOVUE_MACHINES_DIR) + "/" + name + ".xml";
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("missing machine description " + path);
    std::stringstream text;
    // Reads the whole file at once through its stream buffer.
    text << file.rdbuf();
    return text.str();
}

std::string shippedMachineSteppedWith(const std::string& name,
                                      const std::vector<std::pair<std::string, std::string>>& edits, bool gpuLibrary)
{
    std::string description = shippedMachine(name);
    // Replaces only the first occurrence and throws, naming the file and the missing text, when
    // there is none.
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = description.find(from);
        if (at == std::string::npos)
            throw std::runtime_error(name + ".xml lacks " + from);
        description.replace(at, from.size(), to);
    };
    // The clock edit comes first. The file must contain exactly "<clock speed=\"1\"", or this
    // throws before any other edit is made.
    replace("<clock speed=\"1\"", "<clock stepped=\"true\" speed=\"1\"");
    for (const auto& [from, to] : edits)
        replace(from, to);
    if (!gpuLibrary) {
        // Erases from the first "<nvapi>" through the end of the first "</nvapi>"; it throws if
        // either tag is missing.
        const size_t from = description.find("<nvapi>");
        const size_t to = description.find("</nvapi>");
        if (from == std::string::npos || to == std::string::npos)
            throw std::runtime_error(name + ".xml lacks its nvapi section");
        description.erase(from, to + std::string("</nvapi>").size() - from);
    }
    return description;
}

std::string nvidiaDeskWithSlowViewSonic(int replyMs, bool gpuLibrary)
{
    // The same delay goes into both attributes. The edit needs the shipped 60 ms timing element
    // verbatim; replyMs 250 gives get-vcp-ms="250" capabilities-ms="250".
    const std::string ms = std::to_string(replyMs);
    return shippedMachineSteppedWith("real-monitors-nvidia",
                                     {{R"(<timing get-vcp-ms="60" capabilities-ms="60"/>)",
                                       "<timing get-vcp-ms=\"" + ms + "\" capabilities-ms=\"" + ms + "\"/>"}},
                                     gpuLibrary);
}

std::string brandDesk()
{
    return shippedMachine("brand-monitors");
}

} // namespace test
