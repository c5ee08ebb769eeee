/*
 * Converts between DisplayPresets and pugixml documents for the display preset file and the export
 * file. appendPresetElement and readPresetPairs define the "preset" element that both formats
 * share. takePresets feeds readable presets into a set through setPairs and counts the refusals in
 * `left`. Every build function resets its document first.
 */
#include "PresetDocuments.h"

#include "DecimalAttribute.h"

#include <Utf8Text.h>
#include <XmlFile.h>

#include <cstring>

namespace VMK {

namespace {

// Nodes of a preset file: a preset and its name, and for each pair its element, the code's
// element and attribute and the value's; then the default and its name.
constexpr size_t kNodesOfAPreset = 2 + 5 * DisplayPresets::kMostPairs;
// A preset takes its element plus the name attribute (2 nodes), and each pair takes the pair, vcp
// and value elements plus their two attributes (5 nodes); this compile-time check makes sure a
// file at both caps, plus the default element and its attribute, can be read back in full.
static_assert(DisplayPresets::kMostPresets * kNodesOfAPreset + 2 <= kMostXmlNodes,
              "a preset file at the caps is read back whole");

bool readPair(const pugi::xml_node& pair, std::pair<int, int>& read)
{
    const pugi::xml_attribute code = pair.child("vcp").attribute("value");
    const pugi::xml_attribute value = pair.child("value").attribute("value");
    // Both attributes must exist and read as decimals; a pair failing either check is dropped
    // without being counted anywhere.
    return code && value && readDecimalAttribute(code, read.first) && readDecimalAttribute(value, read.second);
}

// The preset's readable pairs in document order; false when it has no usable name or no pair.
bool readPreset(const pugi::xml_node& preset, std::wstring& name, VcpPairs& pairs)
{
    // With an empty name, `pairs` is still cleared before the function returns false.
    name = fromUtf8(preset.attribute("name").value());
    pairs.clear();
    if (name.empty())
        return false;
    pairs = readPresetPairs(preset);
    return !pairs.empty();
}

// Takes the readable presets among `parent`'s children that `presets` has room for, counting
// those it has not in `left`.
void takePresets(const pugi::xml_node& parent, DisplayPresets& presets, size_t* left)
{
    // The count is reset first, so it covers only this parent.
    if (left)
        *left = 0;
    for (const pugi::xml_node& preset : parent.children("preset")) {
        std::wstring name;
        VcpPairs pairs;
        // Short-circuiting means only readable presets are offered to the set; unreadable ones
        // never count toward `left`.
        if (readPreset(preset, name, pairs) && !presets.setPairs(name, pairs) && left)
            ++*left;
    }
}

} // namespace

pugi::xml_node appendPresetElement(pugi::xml_node parent, const std::wstring& name, const VcpPairs& pairs)
{
    pugi::xml_node preset = parent.append_child("preset");
    preset.append_attribute("name") = toUtf8(name).c_str();
    for (const auto& [code, value] : pairs) {
        pugi::xml_node pair = preset.append_child("pair");
        pair.append_child("vcp").append_attribute("value") = code;
        pair.append_child("value").append_attribute("value") = value;
    }
    return preset;
}

VcpPairs readPresetPairs(const pugi::xml_node& preset)
{
    VcpPairs pairs;
    for (const pugi::xml_node& pair : preset.children("pair")) {
        std::pair<int, int> read;
        if (readPair(pair, read))
            pairs.push_back(read);
    }
    return pairs;
}

void buildPresetFile(const DisplayPresets& presets, pugi::xml_document& document)
{
    document.reset();
    std::list<std::wstring> names;
    presets.getUserNames(names);
    for (const std::wstring& name : names) {
        VcpPairs pairs;
        // The result is ignored, because each name came from this same set.
        presets.getPairs(name, pairs);
        appendPresetElement(document, name, pairs);
    }
    std::wstring defaultName;
    // The default element goes last, and only when the set names one.
    if (presets.getDefaultPreset(defaultName))
        document.append_child("default_preset").append_attribute("value") = toUtf8(defaultName).c_str();
}

DisplayPresets readPresetFile(const pugi::xml_document& document, size_t* left)
{
    DisplayPresets presets;
    // The set is marked loaded even when the document holds no preset.
    presets.setLoaded(true);
    takePresets(document, presets, left);
    const std::wstring defaultName = fromUtf8(document.child("default_preset").attribute("value").value());
    // Presets are taken first, so the default can find the preset it names.
    if (!defaultName.empty())
        presets.setDefaultPreset(defaultName);
    return presets;
}

void buildExportFile(const DisplayPresets& presets, const std::wstring& modelId, const std::list<std::wstring>& names,
                     pugi::xml_document& document)
{
    document.reset();
    pugi::xml_node root = document.append_child("presets");
    root.append_attribute("pnp") = toUtf8(modelId).c_str();
    for (const std::wstring& name : names) {
        if (name == DisplayPresets::kFactoryDefault)
            continue;
        VcpPairs pairs;
        presets.getPairs(name, pairs);
        appendPresetElement(root, name, pairs);
    }
}

bool importPresetFile(const pugi::xml_document& document, DisplayPresets& presets, size_t* left)
{
    // With no element child, the node is null and its empty name fails the test below.
    const pugi::xml_node root = document.find_child([](const pugi::xml_node& node) {
        return node.type() == pugi::node_element;
    });
    if (left)
        *left = 0;
    // Only the presence of "pnp" is required; its value is not compared with any model here.
    if (std::strcmp(root.name(), "presets") != 0 || !root.attribute("pnp"))
        return false;
    takePresets(root, presets, left);
    return true;
}

} // namespace VMK
