#include "PlaytoneDocument.h"

#include "DecimalAttribute.h"

#include <cstdint>
#include <cstring>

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
    const uint32_t packed = (static_cast<uint32_t>(value) << 16) | (static_cast<uint32_t>(code) & 0xFFFFu);
    return static_cast<int>(packed);
}

int packedCode(int packed)
{
    return static_cast<int>(static_cast<uint32_t>(packed) & 0xFFFFu);
}

int packedValue(int packed)
{
    return static_cast<int>(static_cast<uint32_t>(packed) >> 16);
}

void buildPlaytoneFile(const std::map<int, int>& values, pugi::xml_document& document)
{
    document.reset();
    pugi::xml_node root = document.append_child("Playtone");
    for (const PlaytoneControl& control : kPlaytoneControls) {
        const auto found = values.find(control.code);
        if (found == values.end())
            continue;
        pugi::xml_node element = root.append_child(control.element);
        element.append_attribute("key") = control.code;
        element.append_attribute("value") = found->second;
    }
}

bool readPlaytoneFile(const pugi::xml_document& document, std::list<int>& packed)
{
    packed.clear();
    const pugi::xml_node root = document.find_child([](const pugi::xml_node& node) {
        return node.type() == pugi::node_element;
    });
    if (std::strcmp(root.name(), "Playtone") != 0)
        return false;
    std::map<int, int> recorded;
    for (const pugi::xml_node& element : root.children()) {
        if (element.type() != pugi::node_element)
            continue;
        int code = 0;
        int value = 0;
        const pugi::xml_attribute key = element.attribute("key");
        const pugi::xml_attribute text = element.attribute("value");
        if (key && text && readDecimalAttribute(key, code) && readDecimalAttribute(text, value))
            recorded[code] = value;
    }
    for (const PlaytoneControl& control : kPlaytoneControls) {
        const auto found = recorded.find(control.code);
        if (found != recorded.end())
            packed.push_back(packPlaytoneValue(control.code, found->second));
    }
    return true;
}

} // namespace VMK
