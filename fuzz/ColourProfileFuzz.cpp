// A colour-profile exchange file as another installation or a person may hand it over: any
// bytes, imported as the Colour profiles page imports a file (every profile saved to the key its
// mode and name select), and the profiles of the last mode imported exported and imported again.
#include "FuzzMachine.h"

#include <ProductKey.h>
#include <profiles/ColorProfile.h>

#include <sim/Disk.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kImported[] = L"C:\\Profiles\\handed-over.profile";
constexpr wchar_t kExported[] = L"C:\\Profiles\\exported.profile";

const std::wstring& profilesKey()
{
    static const std::wstring key = std::wstring(VMK::kProductKey) + L"\\Profiles";
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool folder = fuzz::machine().component<sim::Disk>().createFolders(L"C:\\Profiles");
    (void)folder;
    // Each input starts from no profiles, as on a fresh installation.
    RegDeleteTreeW(HKEY_CURRENT_USER, profilesKey().c_str());
    fuzz::machine().component<sim::Disk>().writeFile(kImported, std::vector<uint8_t>(data, data + size));
    VMK::ColorProfile profile;
    if (!profile.importFile(kImported) || profile.mode < VMK::ColorProfile::kFirstMode ||
        profile.mode > VMK::ColorProfile::kLastMode || profile.name.empty() ||
        profile.name.find(L'\\') != std::wstring::npos || profile.name.find(L',') != std::wstring::npos)
        return 0;
    // The last profile the file held is now the user's: it goes out and comes back.
    const VMK::ColorProfile imported = profile;
    if (!profile.exportFile(imported.mode, kExported, imported.name) || !profile.importFile(kExported))
        std::abort();
    return 0;
}
