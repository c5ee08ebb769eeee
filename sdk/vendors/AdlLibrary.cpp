/*
 * Loads the ADL library, fills a process-wide table of its entry points by exported name, and
 * opens or closes the ADL context through that table. LoadAdl must run before AdlCreateContext,
 * which needs Main_Control_Create resolved; UnloadAdl destroys the context before freeing the
 * library, then clears every slot so has() reports false. ADL allocates its result lists through
 * AdlMemoryAlloc, and AdlMemoryFree is the matching release.
 */
#include "AdlLibrary.h"

#include "AdlTypes.h"
#include "SdkDebugLog.h"

#include <iterator>

#include <cstdlib>

namespace {

// Names are indexed by AdlEntry's value, so this list and the enum must stay in the same order;
// the static_assert below checks only their counts.
constexpr const char* kEntryNames[] = {
    "ADL_Main_Control_Create", "ADL_Main_Control_Destroy", "ADL_Adapter_NumberOfAdapters_Get",
    "ADL_Adapter_AdapterInfo_Get", "ADL_Adapter_ID_Get", "ADL_Display_DisplayInfo_Get", "ADL_Display_ColorCaps_Get",
    "ADL_Display_Color_Get", "ADL_Display_Color_Set", "ADL_Display_WriteAndReadI2CLargePayload",
    "ADL_Display_DDCBlockAccess_Get", "ADL_Adapter_Active_Set", "ADL_Adapter_Active_Get",
    "ADL_Adapter_Active_SetPrefer", "ADL_Adapter_Primary_Get", "ADL_Adapter_Primary_Set", "ADL_Adapter_ModeSwitch",
    "ADL_Display_Modes_Get", "ADL_Display_Modes_Set", "ADL_Display_PossibleMode_Get", "ADL_Display_EdidData_Get",
    "ADL_Display_Capabilities_Get", "ADL_Display_Property_Get", "ADL_Display_Property_Set",
    "ADL_Display_ConnectedDisplays_Get", "ADL_Display_GamutMapping_Get", "ADL_Display_GamutMapping_Set",
    "ADL_Display_GamutMapping_Reset", "ADL_Display_BackLight_Get", "ADL_Display_BackLight_Set",
    "ADL_Display_Gamut_Caps", "ADL_Display_Gamut_Get", "ADL_Display_Gamut_Set", "ADL_Display_DisplayMapConfig_Get",
    "ADL_Display_DisplayMapConfig_Set", "ADL_Display_ReGammaCoefficients_Get",
    "ADL_Display_ReGammaCoefficients_Set", "ADL_Display_Regamma_Get", "ADL_Display_Regamma_Set",
    "ADL_Adapter_Display_Caps", "ADL_Display_ForcibleDisplay_Get", "ADL_Display_ForcibleDisplay_Set",
    "ADL_Adapter_NumberOfActivatableSources_Get", "ADL_Display_PossibleMapping_Get",
    "ADL_Display_DisplayMapConfig_Validate", "ADL_Display_DisplayMapConfig_PossibleAddAndRemove",
    "ADL_Display_SLSGrid_Caps", "ADL_Display_SLSMapIndexList_Get", "ADL_Display_SLSMapIndex_Get",
    "ADL_Display_SLSMapConfig_Get", "ADL_Display_SLSMapConfig_Create", "ADL_Display_SLSMapConfig_Delete",
    "ADL_Display_SLSMapConfig_SetState", "ADL_Display_SLSMapConfig_Rearrange", "ADL_Display_PossibleMode_WinXP_Get",
    "ADL_Display_BezelOffsetSteppingSize_Get", "ADL_Display_BezelOffset_Set", "ADL_Display_BezelSupported_Validate",
    "ADL_Display_RegammaR1_Get", "ADL_Display_RegammaR1_Set", "ADL_Display_ColorTemperatureSource_Get",
    "ADL_Display_ColorTemperatureSource_Set"};
static_assert(std::size(kEntryNames) == static_cast<size_t>(AdlEntry::Count));

using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
using CreateFunction = int (*)(void*(__stdcall*)(int), int);
using DestroyFunction = int (*)();

// False when IsWow64Process is not exported or fails, so atiadlxx.dll is loaded then.
bool runsUnderWow64()
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        return false;
    const auto isWow64 = reinterpret_cast<IsWow64ProcessFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

} // namespace

AdlFunctions& Adl_Functions()
{
    // Allocated on first call and never deleted, so the table stays valid during static
    // destruction.
    static AdlFunctions* functions = new AdlFunctions;
    return *functions;
}

const char* AdlEntryName(AdlEntry entry)
{
    // Precondition: entry below AdlEntry::Count; Count itself would read past the array.
    return kEntryNames[static_cast<size_t>(entry)];
}

bool LoadAdl(AdlFunctions& functions)
{
    // A second load is a no-op returning true; names missing from the library leave null slots
    // rather than failing the load.
    if (functions.library)
        return true;
    HMODULE library = LoadLibraryW(runsUnderWow64() ? L"atiadlxy.dll" : L"atiadlxx.dll");
    if (!library) {
        // The system's wording of the error is not at hand; its code says as much.
        DebugLog("Unable to load atiadlxx.dll! Reason: error %lu\n", static_cast<unsigned long>(GetLastError()));
        return false;
    }
    functions.library = library;
    for (size_t e = 0; e < functions.entries.size(); ++e)
        functions.entries[e] = reinterpret_cast<void*>(GetProcAddress(library, kEntryNames[e]));
    return true;
}

int AdlCreateContext(AdlFunctions& functions)
{
    if (functions.contextCreated)
        return Adl::kOk;
    if (!functions.has(AdlEntry::Main_Control_Create))
        return -1;
    const int result = functions.get<CreateFunction>(AdlEntry::Main_Control_Create)(&AdlMemoryAlloc, 1);
    // Only kOk marks the context open, so after a failure the next call tries again.
    functions.contextCreated = result == Adl::kOk;
    return result;
}

void UnloadAdl(AdlFunctions& functions)
{
    // The destroy entry point lives in the library, so it has to run before FreeLibrary.
    if (functions.contextCreated && functions.has(AdlEntry::Main_Control_Destroy))
        functions.get<DestroyFunction>(AdlEntry::Main_Control_Destroy)();
    functions.contextCreated = false;
    if (functions.library)
        FreeLibrary(functions.library);
    functions.library = nullptr;
    functions.entries.fill(nullptr);
}

void* __stdcall AdlMemoryAlloc(int size)
{
    // Zero or negative sizes give null without calling malloc.
    return size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr;
}

void AdlMemoryFree(void* block)
{
    std::free(block);
}
