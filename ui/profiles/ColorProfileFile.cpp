// The profile file: root "tintwell" with one "profile" per profile, and in each "name", then
// "mode", "colorspace", "contrast", "gamma", "red", "green", "blue" as decimal texts. Brightness
// is not exchanged.
#include "ColorProfile.h"

#include <Utf16Le.h>
#include <Utf8Text.h>
#include <XmlFile.h>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace VMK {
namespace {

// A decimal 32-bit integer, blanks around it allowed; any other text, like a missing child, 0.
int32_t decimalOf(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return 0;
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

int32_t numberChild(const pugi::xml_node& profile, const char* child)
{
    return decimalOf(profile.child(child).child_value());
}

void appendNumber(pugi::xml_node& profile, const char* child, int32_t value)
{
    profile.append_child(child).text().set(value);
}

bool isListableMode(int32_t mode)
{
    return mode >= ColorProfile::kFirstMode && mode <= ColorProfile::kLastMode;
}

// Nodes of a profile file: the root, and for each profile its element and eight children with
// their texts. An export of every profile a mode keeps, and so any export, is read back whole.
constexpr size_t kNodesOfAProfile = 1 + 8 * 2;
static_assert(1 + ColorProfile::kMostProfilesPerMode * kNodesOfAProfile <= kMostXmlNodes,
              "an export of a mode's profiles is read back whole");
static_assert(ColorProfile::kMostProfilesPerMode <= ColorProfile::kMaxImportedProfiles,
              "an export of a mode's profiles is imported whole");

} // namespace

bool ColorProfile::importFile(const std::wstring& path, ImportCounts* counts)
{
    ImportCounts kept;
    ImportCounts& count = counts ? *counts : kept;
    count = ImportCounts();
    pugi::xml_document document;
    // A file without any element (empty, only text) is no XML file at all.
    if (loadXmlFile(path, document) != XmlFileLoad::Loaded || !document.document_element())
        return false;
    const pugi::xml_node root = document.child("tintwell");
    count.profileFile = !root.empty();
    size_t taken = 0;
    for (const pugi::xml_node& element : root.children()) {
        if (element.type() != pugi::node_element)
            continue;
        if (taken == kMaxImportedProfiles) {
            ++count.skipped;
            continue;
        }
        ++taken;
        clear();
        name = CutToUtf16Units(fromUtf8(element.child("name").child_value()), kMaxNameLength);
        mode = numberChild(element, "mode");
        colorSpace = numberChild(element, "colorspace");
        red = numberChild(element, "red");
        green = numberChild(element, "green");
        blue = numberChild(element, "blue");
        gamma = numberChild(element, "gamma");
        contrast = numberChild(element, "contrast");
        // One that could never be listed is passed over uncounted; the rest are refused when the
        // mode has no room for a new name or the key cannot be written.
        if (!isListableMode(mode) || name.find(L'\\') != std::wstring::npos)
            continue;
        const SaveAnswer answer = write();
        if (answer.isWritten())
            ++count.saved;
        else if (answer.error == kModeFullError)
            ++count.skipped;
        else
            ++count.refused;
    }
    return true;
}

bool ColorProfile::exportFile(int32_t exportedMode, const std::wstring& path, const std::wstring& names)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("tintwell");
    size_t count = 0;
    for (size_t start = 0; start <= names.size();) {
        const size_t comma = std::min(names.find(L',', start), names.size());
        const std::wstring listed = names.substr(start, comma - start);
        start = comma + 1;
        if (listed.empty())
            continue;
        if (++count > kMostProfilesPerMode)
            return false;
        loadNamed(exportedMode, listed);
        pugi::xml_node profile = root.append_child("profile");
        profile.append_child("name").text().set(toUtf8(listed).c_str());
        appendNumber(profile, "mode", exportedMode);
        appendNumber(profile, "colorspace", colorSpace);
        appendNumber(profile, "contrast", contrast);
        appendNumber(profile, "gamma", gamma);
        appendNumber(profile, "red", red);
        appendNumber(profile, "green", green);
        appendNumber(profile, "blue", blue);
    }
    return saveXmlFile(document, path);
}

} // namespace VMK
