// The colour-mode settings importer's reading of a ".txml" file, on any bytes: what it hands on
// holds only the table's controls, each once, in table order.
#include <PlaytoneDocument.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document document;
    if (!document.load_buffer(data, size))
        return 0;
    std::list<VMK::PlaytoneFileValue> values;
    std::vector<std::wstring> skipped;
    if (!VMK::readPlaytoneFile(document, values, skipped))
        return 0;
    size_t next = 0;
    for (const VMK::PlaytoneFileValue& value : values) {
        while (next < VMK::kPlaytoneControls.size() && VMK::kPlaytoneControls[next].code != value.code)
            ++next;
        if (next == VMK::kPlaytoneControls.size())
            std::abort();
        ++next;
    }
    return 0;
}
