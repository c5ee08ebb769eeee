/*
 * Turns a three-letter PnP manufacturer id into a readable name by a linear search of a fixed
 * table. An unknown id or a null pointer gives null.
 */
#include "ManufacturerTable.h"

#include <cstring>
#include <iterator>

namespace {

// Three letters plus the terminator, and a name of at most 19 characters.
struct sManufacturerRow {
    char id[4];
    char name[20];
};

// Searched in order; several ids share a name.
constexpr sManufacturerRow kManufacturers[] = {
    {"ACR", "Acer"},
    {"ACT", "Targa"},
    {"ADE", "STMicro"},
    {"ADI", "ADI"},
    {"AMP", "AMP"},
    {"API", "Acer"},
    {"APP", "Apple"},
    {"ATE", "NeoView"},
    {"AZU", "Azura"},
    {"BRG", "Bridge"},
    {"CCP", "Epson"},
    {"CPQ", "Compaq"},
    {"CRN", "Cornerstone"},
    {"CYB", "CyberVision"},
    {"DEL", "Dell"},
    {"DPC", "Delta"},
    {"DRT", "Digital Research"},
    {"DVC", "DecaView"},
    {"DWE", "Daewoo"},
    {"ECS", "Elitegroup"},
    {"EHJ", "Epson"},
    {"EIZ", "Eizo"},
    {"ELS", "Elsa"},
    {"ELM", "Elmo"},
    {"EMA", "eMachines"},
    {"ENC", "Eizo"},
    {"FCM", "Funai"},
    {"FPA", "Fujitsu"},
    {"FUJ", "Fujitsu"},
    {"FUS", "Fujitsu"},
    {"GMC", "GMC"},
    {"GSM", "LG Electronics"},
    {"GWY", "Gateway"},
    {"HEI", "Hyundai"},
    {"HIT", "Hitachi"},
    {"HIQ", "Hyundai ImageQuest"},
    {"HSL", "Hansol"},
    {"HSD", "Hannspree"},
    {"HSP", "HannStar"},
    {"HTC", "Hitachi"},
    {"HWP", "HP"},
    {"ICL", "Fujitsu"},
    {"IOD", "I-O Data"},
    {"IVM", "Iiyama"},
    {"KTR", "IMRI"},
    {"JEN", "Jean"},
    {"LGD", "LG Display"},
    {"LGI", "Future Power"},
    {"LKM", "Adlas"},
    {"LTN", "Lite-On"},
    {"MS_", "Compaq"},
    {"MAX", "Belinea"},
    {"MED", "Medion"},
    {"MEI", "Panasonic"},
    {"MEL", "Mitsubishi"},
    {"MIR", "Miro"},
    {"MTC", "Mitac"},
    {"NAN", "Nanao"},
    {"NEC", "NEC"},
    {"NOK", "Nokia"},
    {"OEC", "Daytek"},
    {"OQI", "Optiquest"},
    {"PBN", "Packard Bell"},
    {"PEA", "Pioneer"},
    {"PGS", "Princeton"},
    {"PHL", "Philips"},
    {"PLB", "PLB"},
    {"PTS", "Proview"},
    {"REL", "Relisys"},
    {"SAM", "Samsung"},
    {"SIB", "Sanyo"},
    {"SCO", "Sorcus"},
    {"SDI", "Samtron"},
    {"SEC", "Samsung"},
    {"SGX", "Silicon Graphics"},
    {"SHP", "Sharp"},
    {"SML", "Smile"},
    {"SNI", "Siemens Nixdorf"},
    {"SNY", "Sony"},
    {"SPT", "Sceptre"},
    {"SRC", "Shamrock"},
    {"STA", "Stella"},
    {"STC", "Sampo"},
    {"STP", "Sceptre"},
    {"SYL", "Sylvania"},
    {"TAT", "Tatung"},
    {"TAX", "Taxan"},
    {"TEI", "TECO"},
    {"TOS", "Toshiba"},
    {"TRL", "Royal"},
    {"TSB", "Toshiba"},
    {"TTK", "Totoku"},
    {"TRU", "Aashima"},
    {"TVI", "Truevision"},
    {"UNM", "Unisys"},
    {"UTB", "Utobia"},
    {"VOB", "Vobis"},
    {"VSC", "ViewSonic"},
    {"WTC", "Wen"},
    {"ZCM", "Zenith"},
    {"ZRV", "Zorv"},
    {"UNK", "Legacy Display"},
};

// Adding or removing a row means updating this count, or the build fails.
static_assert(std::size(kManufacturers) == 102, "the manufacturer table has 102 rows");

} // namespace

// The returned name points into the static table, so it stays valid for the life of the program.
const char* FindManufacturerName(const char* pnpId)
{
    if (!pnpId)
        return nullptr;
    // The comparison is exact and case-sensitive on the whole string. "DEL" gives "Dell", while
    // "del" and "DELL" give null. The first matching row wins.
    for (const sManufacturerRow& row : kManufacturers) {
        if (std::strcmp(row.id, pnpId) == 0)
            return row.name;
    }
    return nullptr;
}
