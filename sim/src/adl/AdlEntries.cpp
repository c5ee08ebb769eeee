// The exports of the simulated ADL library: each a thin call into the current machine's
// library. Records are passed as untyped pointers, so that the caller's own declarations of
// them (as AMD's documentation gives them) call these through exactly their types.
#include "sim/Modules.h"
#include "sim/adl/AdlLibrary.h"

#include <mutex>

namespace sim {
namespace {

// Looked up on every call, so each export acts on whichever machine is current when the program
// calls it.
AdlLibrary& adlLibrary()
{
    return Machine::current().component<AdlLibrary>();
}

// connectedOnly is passed on, though the library does not use it.
int MainControlCreate(adl::MallocCallback allocate, int connectedOnly)
{
    return adlLibrary().mainControlCreate(allocate, connectedOnly);
}

int MainControlDestroy()
{
    return adlLibrary().mainControlDestroy();
}

int NumberOfAdapters(int* count)
{
    return adlLibrary().numberOfAdapters(count);
}

int AdapterInfoGet(void* info, int size)
{
    return adlLibrary().adapterInfo(static_cast<adl::AdapterInfo*>(info), size);
}

// The out-pointer arrives as void** and is reinterpreted as a pointer to a DisplayInfo pointer;
// the library stores there a list from the caller's allocator.
int DisplayInfoGet(int adapterIndex, int* count, void** info, int forceDetect)
{
    return adlLibrary().displayInfo(adapterIndex, count, reinterpret_cast<adl::DisplayInfo**>(info), forceDetect);
}

int EdidDataGet(int adapterIndex, int displayIndex, void* edid)
{
    return adlLibrary().edidData(adapterIndex, displayIndex, static_cast<adl::EdidData*>(edid));
}

// option and command are passed through, but the library does not use them.
int DdcBlockAccessGet(int adapterIndex, int displayIndex, int option, int command, int sendLength, char* send,
                      int* receiveLength, char* receive)
{
    return adlLibrary().ddcBlockAccess(adapterIndex, displayIndex, option, command, sendLength, send, receiveLength,
                                    receive);
}

// The request record is cast to the large-payload type; the library checks its size field before
// using it.
int LargePayload(int adapterIndex, void* request)
{
    return adlLibrary().largePayload(adapterIndex, static_cast<adl::I2cLargePayload*>(request));
}

int PrimaryGet(int* index)
{
    return adlLibrary().primaryAdapter(index);
}

// Both out-pointers are reinterpreted like DisplayInfoGet's; options is not used by the library.
int MapConfigGet(int adapterIndex, int* mapCount, void** maps, int* targetCount, void** targets, int options)
{
    return adlLibrary().mapConfigGet(adapterIndex, mapCount, reinterpret_cast<adl::DisplayMap**>(maps), targetCount,
                                  reinterpret_cast<adl::DisplayTarget**>(targets), options);
}

// The caller's lists arrive as void* and are read as const arrays of mapCount maps and targetCount
// targets.
int MapConfigSet(int adapterIndex, int mapCount, void* maps, int targetCount, void* targets)
{
    return adlLibrary().mapConfigSet(adapterIndex, mapCount, static_cast<const adl::DisplayMap*>(maps), targetCount,
                                  static_cast<const adl::DisplayTarget*>(targets));
}

int ColorGet(int adapterIndex, int displayIndex, int type, int* current, int* defaultValue, int* minimum,
             int* maximum, int* step)
{
    return adlLibrary().colorGet(adapterIndex, displayIndex, type, current, defaultValue, minimum, maximum, step);
}

int ColorSet(int adapterIndex, int displayIndex, int type, int value)
{
    return adlLibrary().colorSet(adapterIndex, displayIndex, type, value);
}

int ColorCapsGet(int adapterIndex, int displayIndex, int* caps, int* valid)
{
    return adlLibrary().colorCaps(adapterIndex, displayIndex, caps, valid);
}

// ADL passes its gamut reference, a record of one int, by value: it arrives as the int.
int GamutGet(int adapterIndex, int displayIndex, int reference, void* data)
{
    // The library ignores the reference on get; GamutSet logs it with the call.
    return adlLibrary().gamutGet(adapterIndex, displayIndex, reference, static_cast<adl::GamutData*>(data));
}

int GamutSet(int adapterIndex, int displayIndex, int reference, void* data)
{
    return adlLibrary().gamutSet(adapterIndex, displayIndex, reference, static_cast<const adl::GamutData*>(data));
}

int RegammaGet(int adapterIndex, int displayIndex, void* record)
{
    return adlLibrary().regammaGet(adapterIndex, displayIndex, static_cast<adl::Regamma*>(record));
}

int RegammaSet(int adapterIndex, int displayIndex, void* record)
{
    return adlLibrary().regammaSet(adapterIndex, displayIndex, static_cast<const adl::Regamma*>(record));
}

int RegammaR1Get(int adapterIndex, int displayIndex, void* record)
{
    return adlLibrary().regammaR1Get(adapterIndex, displayIndex, static_cast<adl::RegammaR1*>(record));
}

int RegammaR1Set(int adapterIndex, int displayIndex, void* record)
{
    return adlLibrary().regammaR1Set(adapterIndex, displayIndex, static_cast<const adl::RegammaR1*>(record));
}

int TemperatureSourceGet(int adapterIndex, int displayIndex, int* source)
{
    return adlLibrary().temperatureSourceGet(adapterIndex, displayIndex, source);
}

int TemperatureSourceSet(int adapterIndex, int displayIndex, int source)
{
    return adlLibrary().temperatureSourceSet(adapterIndex, displayIndex, source);
}

// Returns the export table when this machine's ADL file is the one asked for, and nullopt
// otherwise.
std::optional<EntryPoints> entriesOf(Machine& machine, const wchar_t* fileName)
{
    const AdlLibrary& adl = machine.component<AdlLibrary>();
    // Requires an adl section and an exact, case-sensitive match with the file name for the
    // machine's bitness: on a WOW64 machine only atiadlxy.dll yields exports.
    if (!adl.installed() || std::wstring(fileName) != adl.fileName())
        return std::nullopt;
    // Must list the same names as AdlLibrary::entryNames, which validates omit and fail; a name
    // missing there can be neither omitted nor failed.
    const EntryPoints all = {
        {"ADL_Main_Control_Create", entryPoint(&MainControlCreate)},
        {"ADL_Main_Control_Destroy", entryPoint(&MainControlDestroy)},
        {"ADL_Adapter_NumberOfAdapters_Get", entryPoint(&NumberOfAdapters)},
        {"ADL_Adapter_AdapterInfo_Get", entryPoint(&AdapterInfoGet)},
        {"ADL_Display_DisplayInfo_Get", entryPoint(&DisplayInfoGet)},
        {"ADL_Display_EdidData_Get", entryPoint(&EdidDataGet)},
        {"ADL_Display_DDCBlockAccess_Get", entryPoint(&DdcBlockAccessGet)},
        {"ADL_Display_WriteAndReadI2CLargePayload", entryPoint(&LargePayload)},
        {"ADL_Adapter_Primary_Get", entryPoint(&PrimaryGet)},
        {"ADL_Display_DisplayMapConfig_Get", entryPoint(&MapConfigGet)},
        {"ADL_Display_DisplayMapConfig_Set", entryPoint(&MapConfigSet)},
        {"ADL_Display_Color_Get", entryPoint(&ColorGet)},
        {"ADL_Display_Color_Set", entryPoint(&ColorSet)},
        {"ADL_Display_ColorCaps_Get", entryPoint(&ColorCapsGet)},
        {"ADL_Display_Gamut_Get", entryPoint(&GamutGet)},
        {"ADL_Display_Gamut_Set", entryPoint(&GamutSet)},
        {"ADL_Display_Regamma_Get", entryPoint(&RegammaGet)},
        {"ADL_Display_Regamma_Set", entryPoint(&RegammaSet)},
        {"ADL_Display_RegammaR1_Get", entryPoint(&RegammaR1Get)},
        {"ADL_Display_RegammaR1_Set", entryPoint(&RegammaR1Set)},
        {"ADL_Display_ColorTemperatureSource_Get", entryPoint(&TemperatureSourceGet)},
        {"ADL_Display_ColorTemperatureSource_Set", entryPoint(&TemperatureSourceSet)},
    };
    EntryPoints entries;
    // An omitted entry point is left out of the table, so a lookup of that name finds nothing.
    for (const auto& [name, entry] : all)
        if (!adl.omits(name))
            entries[name] = entry;
    return entries;
}

} // namespace

void provideAdlLibrary()
{
    // call_once registers both file names only once, however many times and from however many
    // threads this is called.
    static std::once_flag once;
    std::call_once(once, [] {
        // The 64-bit library, and the 32-bit one a program under WOW64 loads.
        Modules::provide(L"atiadlxx.dll", [](Machine& machine) { return entriesOf(machine, L"atiadlxx.dll"); });
        Modules::provide(L"atiadlxy.dll", [](Machine& machine) { return entriesOf(machine, L"atiadlxy.dll"); });
    });
}

} // namespace sim
