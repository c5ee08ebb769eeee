// The installation's data file "tw.dat" as the machine's disk may hold it: any bytes, loaded as
// the program loads it for the splash, About and the support address. A loaded panel id ends
// within its record, and the support address carries it escaped, with nothing that could end
// the address's query field or start another.
#include "FuzzMachine.h"

#include <SourceDataFile.h>
#include <UrlQuery.h>

#include <sim/Disk.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kFolder[] = L"C:\\ProgramData\\Vellmark";

// A machine whose installer named the folder in the machine hive.
constexpr char kMachine[] = R"(<machine name="installed"><registry>
  <key path="HKLM\SOFTWARE\Vellmark\TAVO Monovue">
    <value name="SourceDataFolder" type="REG_SZ">C:\ProgramData\Vellmark</value>
  </key>
</registry></machine>)";

bool isQueryCharacter(wchar_t c)
{
    return (c < 0x80 && std::iswalnum(static_cast<wint_t>(c))) || c == L'-' || c == L'.' || c == L'_' || c == L'~' ||
           c == L'%';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool folder = fuzz::machine(kMachine).component<sim::Disk>().createFolders(kFolder);
    (void)folder;
    fuzz::machine().component<sim::Disk>().writeFile(std::wstring(kFolder) + L"\\tw.dat",
                                                     std::vector<uint8_t>(data, data + size));
    VMK::SourceDataFile& file = VMK::SourceDataFile::instance();
    file.forget();
    if (!file.load())
        return 0;
    const std::string panelId = file.panelId();
    if (panelId.size() >= VMK::SourceDataFile::kRecordSize || file.record().size() != VMK::SourceDataFile::kRecordSize)
        std::abort();
    for (const wchar_t c : VMK::EscapeQueryBytes(panelId)) {
        if (!isQueryCharacter(c))
            std::abort();
    }
    return 0;
}
