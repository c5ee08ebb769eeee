// Any bytes read as a settings file (through the file layer, so a byte-order mark or UTF-16
// counts as the program reads it): a document the reader loads never holds more nodes or
// deeper nesting than its bounds allow, whatever its markup hides from the count before parsing.
#include "FuzzMachine.h"

#include <XmlFile.h>

#include <sim/Disk.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

constexpr wchar_t kFile[] = L"C:\\Settings\\settings.xml";

// Every node the parser built (elements, attributes, texts, character data) and the deepest
// element, walked without recursion.
class Measure : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node& node) override
    {
        ++nodes;
        nodes += static_cast<size_t>(std::distance(node.attributes_begin(), node.attributes_end()));
        if (node.type() == pugi::node_element && static_cast<size_t>(depth()) + 1 > deepest)
            deepest = static_cast<size_t>(depth()) + 1;
        return true;
    }
    size_t nodes = 0;
    size_t deepest = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool folder = fuzz::machine().component<sim::Disk>().createFolders(L"C:\\Settings");
    (void)folder;
    fuzz::machine().component<sim::Disk>().writeFile(kFile, std::vector<uint8_t>(data, data + size));
    pugi::xml_document document;
    if (VMK::loadXmlFile(kFile, document) != VMK::XmlFileLoad::Loaded)
        return 0;
    Measure measure;
    document.traverse(measure);
    if (measure.nodes > VMK::kMostXmlNodes || measure.deepest > VMK::kDeepestXmlNesting)
        std::abort();
    return 0;
}
