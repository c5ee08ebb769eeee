// The preset file reader, the preset import and the side file an earlier version kept beside a
// preset file, on files as a user's disk may hold them: any bytes. Whatever is read must survive
// a write and a read unchanged.
#include <PresetChanges.h>
#include <PresetDocuments.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>

namespace {

void expectRoundTrip(const VMK::DisplayPresets& presets)
{
    pugi::xml_document written;
    VMK::buildPresetFile(presets, written);
    const VMK::DisplayPresets again = VMK::readPresetFile(written);
    std::list<std::wstring> names;
    std::list<std::wstring> namesAgain;
    presets.getNames(names);
    again.getNames(namesAgain);
    for (const std::wstring& name : names) {
        VMK::VcpPairs pairs;
        VMK::VcpPairs pairsAgain;
        presets.getPairs(name, pairs);
        // A preset without pairs is the only one a read drops.
        if (!again.getPairs(name, pairsAgain) ? !pairs.empty() : pairs != pairsAgain)
            std::abort();
    }
    if (namesAgain.size() > names.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(data, size);
    if (!parsed && parsed.status != pugi::status_no_document_element)
        return 0;
    const VMK::DisplayPresets read = VMK::readPresetFile(document);
    expectRoundTrip(read);
    VMK::DisplayPresets imported;
    if (VMK::importPresetFile(document, imported))
        expectRoundTrip(imported);
    VMK::DisplayPresets kept;
    VMK::PresetChangeTarget target(kept);
    if (VMK::takeOlderPresetSideFile(document, target))
        expectRoundTrip(kept);
    return 0;
}
