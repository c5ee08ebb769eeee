/*
 * Builds and reads the colour-mode settings XML around a fixed table of fifteen controls.
 * buildPlaytoneFile turns a code-to-value map into one element per control, in table order.
 * readPlaytoneFile goes the other way: it matches elements by their "key" attribute, records a
 * reason for each element it drops and hands back values in table order. The pack helpers fold a
 * code and a value into one int, so that a plain list of ints can carry both to the write job.
 */
#include "PlaytoneDocument.h"

#include <ValueCheck.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace VMK {

const std::array<PlaytoneControl, 15> kPlaytoneControls = {{
    {0xDC, "PlaytoneMode"},
    {0x10, "Brightness"},
    {0x12, "Contrast"},
    {0x87, "Sharpness"},
    {0x8A, "Saturation"},
    {0x16, "Red"},
    {0x18, "Green"},
    {0x1A, "Blue"},
    {0x14, "ColorTemp"},
    {0xE0, "SkinTone"},
    {0xE1, "Anglora"},
    {0xE2, "Glidane"},
    {0xE3, "Crispel"},
    {0xE4, "KOVL"},
    {0xE7, "Eco"},
}};

int packPlaytoneValue(int code, int value)
{
    // The value goes into the upper 16 bits and the code is masked into the lower 16; for example,
    // code 0x10 with value 80 packs to 0x00500010.
    const uint32_t packed = (static_cast<uint32_t>(value) << 16) | (static_cast<uint32_t>(code) & 0xFFFFu);
    return static_cast<int>(packed);
}

int packedCode(int packed)
{
    // Masking keeps only the low 16 bits, so 0x00500010 gives back the code 0x10.
    return static_cast<int>(static_cast<uint32_t>(packed) & 0xFFFFu);
}

int packedValue(int packed)
{
    // The shift works on the unsigned form, so no sign bit is carried down; 0x00500010 gives back
    // 80.
    return static_cast<int>(static_cast<uint32_t>(packed) >> 16);
}

void buildPlaytoneFile(const std::map<int, int>& values, pugi::xml_document& document)
{
    // Resetting first makes sure a reused document holds only this file.
    document.reset();
    pugi::xml_node root = document.append_child("Playtone");
    for (const PlaytoneControl& control : kPlaytoneControls) {
        const auto found = values.find(control.code);
        // A control the map lacks is left out of the file rather than written with some default.
        if (found == values.end())
            continue;
        pugi::xml_node element = root.append_child(control.element);
        // The code is written as a decimal number, so 0xDC appears as key="220".
        element.append_attribute("key") = control.code;
        element.append_attribute("value") = found->second;
    }
}

namespace {

// An element's name as the reasons show it; a file can name its elements anything.
std::wstring elementName(const pugi::xml_node& element)
{
    constexpr int kShown = 40;
    const std::string name = std::string(element.name()).substr(0, kShown);
    // UTF-16 never needs more units than UTF-8 has bytes, so this buffer is large enough; the
    // result is then trimmed to the length the conversion reports, and a failed conversion (0)
    // leaves it empty.
    std::wstring wide(name.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return L"<" + wide + L">";
}

std::wstring attributeText(const pugi::xml_attribute& attribute)
{
    const std::string text = attribute.value();
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return wide;
}

const PlaytoneControl* controlOf(long long code)
{
    for (const PlaytoneControl& control : kPlaytoneControls) {
        // The comparison is made on long long, so a key too large for an int matches nothing
        // instead of wrapping onto a table code.
        if (control.code == code)
            return &control;
    }
    return nullptr;
}

} // namespace

bool readPlaytoneFile(const pugi::xml_document& document, std::list<PlaytoneFileValue>& values,
                      std::vector<std::wstring>& skipped)
{
    values.clear();
    skipped.clear();
    // This is the first element child, so comments and declarations before it are skipped; with no
    // element the node is null, its name is "", and the test below returns false.
    const pugi::xml_node root = document.find_child([](const pugi::xml_node& node) {
        return node.type() == pugi::node_element;
    });
    if (std::strcmp(root.name(), "Playtone") != 0)
        return false;
    // The map is keyed by code, so a later element with the same key overwrites an earlier one.
    std::map<int, long long> recorded;
    for (const pugi::xml_node& element : root.children()) {
        if (element.type() != pugi::node_element)
            continue;
        const pugi::xml_attribute key = element.attribute("key");
        const pugi::xml_attribute text = element.attribute("value");
        // When both attributes are missing, the reason given is the missing key.
        if (!key || !text) {
            skipped.push_back(elementName(element) + (key ? L" has no value." : L" has no key."));
            continue;
        }
        // The key is checked before the value, so an element with a bad key and a bad value
        // reports only the key.
        const std::optional<long long> code = wholeNumber(attributeText(key));
        if (!code) {
            skipped.push_back(elementName(element) + L": the key " + notANumberReason(attributeText(key)));
            continue;
        }
        if (!controlOf(*code)) {
            skipped.push_back(elementName(element) + L": " + std::to_wstring(*code) +
                              L" is not a colour-mode setting.");
            continue;
        }
        const std::optional<long long> value = wholeNumber(attributeText(text));
        if (!value) {
            skipped.push_back(elementName(element) + L": " + notANumberReason(attributeText(text)));
            continue;
        }
        // This cast cannot lose bits, because the code has matched a table entry; the value itself
        // is not range-checked here.
        recorded[static_cast<int>(*code)] = *value;
    }
    // The output follows the table, not the map, whose ascending order would put 0x10 ahead of the
    // colour mode 0xDC.
    for (const PlaytoneControl& control : kPlaytoneControls) {
        const auto found = recorded.find(control.code);
        if (found != recorded.end())
            values.push_back(PlaytoneFileValue{control.code, found->second});
    }
    // This is true even when every element was skipped and `values` is empty.
    return true;
}

} // namespace VMK
