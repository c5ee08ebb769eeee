/*
 * Turns an icon element of the machine description into a solid square image. It checks the
 * element's size and colour, and reads the hot spot.
 */
#include "DescribedImage.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace sim {
namespace {

uint32_t parseColour(const std::string& text)
{
    if (text.size() != 7 || text[0] != '#')
        throw std::runtime_error("machine description: colour \"" + text + "\" is not #RRGGBB");
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
    // Any character where strtoul stops is refused. The colour gets full alpha in the top byte:
    // #102030 becomes 0xFF102030.
    if (*end)
        throw std::runtime_error("machine description: colour \"" + text + "\" is not #RRGGBB");
    return 0xFF000000u | static_cast<uint32_t>(rgb);
}

} // namespace

ResourceFile::Image describedImage(const pugi::xml_node& node)
{
    const unsigned size = node.attribute("size").as_uint(16);
    // The size is checked before it is narrowed to 16 bits.
    if (size == 0 || size > 256)
        throw std::runtime_error("machine description: icon size must be 1 to 256");
    ResourceFile::Image image =
        ResourceFile::solidImage(static_cast<uint16_t>(size), parseColour(node.attribute("color").as_string("#000000")));
    image.hotspotX = static_cast<uint16_t>(node.attribute("hotspot-x").as_uint(0));
    image.hotspotY = static_cast<uint16_t>(node.attribute("hotspot-y").as_uint(0));
    return image;
}

} // namespace sim
