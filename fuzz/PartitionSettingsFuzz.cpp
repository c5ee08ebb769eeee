// A monitor's partition settings as a user's disk and registry may hold them: any bytes read as
// its "dp_setting_<uid>.xml" (through the file layer, so a byte-order mark or UTF-16 counts as
// the program reads it) and as the older "CustomGrids" registry value. Every zone taken lies
// within the monitor and is not empty, and the four sets written out and read back are the same.
#include "FuzzMachine.h"

#include <CustomGrids.h>
#include <DPSettingsFile.h>
#include <XmlFile.h>

#include <sim/Disk.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr wchar_t kFile[] = L"C:\\Settings\\dp_setting_DEL40EE_J42MC774133I.xml";

void checkZones(const VMK::ZoneList& zones)
{
    for (const VMK::ZoneRect& zone : zones) {
        for (const float value : {zone.left, zone.top, zone.right, zone.bottom}) {
            if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
                std::abort();
        }
        if (!(zone.right > zone.left && zone.bottom > zone.top))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool folder = fuzz::machine().component<sim::Disk>().createFolders(L"C:\\Settings");
    (void)folder;
    VMK::ZoneList cells;
    if (VMK::customGridZones(data, size, cells))
        checkZones(cells);

    fuzz::machine().component<sim::Disk>().writeFile(kFile, std::vector<uint8_t>(data, data + size));
    pugi::xml_document document;
    if (VMK::loadXmlFile(kFile, document) != VMK::XmlFileLoad::Loaded)
        return 0;
    VMK::CustomSets sets;
    for (int index = 0; index < VMK::kCustomSets; ++index) {
        sets[static_cast<size_t>(index)] = VMK::readCustomSet(document, index);
        checkZones(sets[static_cast<size_t>(index)]);
    }
    pugi::xml_document written;
    VMK::buildSettingsFile(sets, written);
    if (!VMK::saveXmlFile(written, kFile))
        std::abort();
    pugi::xml_document reread;
    if (VMK::loadXmlFile(kFile, reread) != VMK::XmlFileLoad::Loaded)
        std::abort();
    for (int index = 0; index < VMK::kCustomSets; ++index) {
        if (VMK::readCustomSet(reread, index) != sets[static_cast<size_t>(index)])
            std::abort();
    }
    return 0;
}
