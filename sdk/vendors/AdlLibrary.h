#pragma once
// The AMD Display Library as the program links it: loaded at run time from the display driver
// ("atiadlxy.dll" for this 32-bit program under WOW64, else "atiadlxx.dll"), every entry point
// resolved by name, null when the library lacks it. One table per process, shared by the AMD
// drivers; written only by LoadAdl and UnloadAdl.
#include <windows.h>

#include <array>

enum class AdlEntry {
    Main_Control_Create, Main_Control_Destroy, Adapter_NumberOfAdapters_Get, Adapter_AdapterInfo_Get,
    Adapter_ID_Get, Display_DisplayInfo_Get, Display_ColorCaps_Get, Display_Color_Get, Display_Color_Set,
    Display_WriteAndReadI2CLargePayload, Display_DDCBlockAccess_Get, Adapter_Active_Set, Adapter_Active_Get,
    Adapter_Active_SetPrefer, Adapter_Primary_Get, Adapter_Primary_Set, Adapter_ModeSwitch, Display_Modes_Get,
    Display_Modes_Set, Display_PossibleMode_Get, Display_EdidData_Get, Display_Capabilities_Get,
    Display_Property_Get, Display_Property_Set, Display_ConnectedDisplays_Get, Display_GamutMapping_Get,
    Display_GamutMapping_Set, Display_GamutMapping_Reset, Display_BackLight_Get, Display_BackLight_Set,
    Display_Gamut_Caps, Display_Gamut_Get, Display_Gamut_Set, Display_DisplayMapConfig_Get,
    Display_DisplayMapConfig_Set, Display_ReGammaCoefficients_Get, Display_ReGammaCoefficients_Set,
    Display_Regamma_Get, Display_Regamma_Set, Adapter_Display_Caps, Display_ForcibleDisplay_Get,
    Display_ForcibleDisplay_Set, Adapter_NumberOfActivatableSources_Get, Display_PossibleMapping_Get,
    Display_DisplayMapConfig_Validate, Display_DisplayMapConfig_PossibleAddAndRemove, Display_SLSGrid_Caps,
    Display_SLSMapIndexList_Get, Display_SLSMapIndex_Get, Display_SLSMapConfig_Get, Display_SLSMapConfig_Create,
    Display_SLSMapConfig_Delete, Display_SLSMapConfig_SetState, Display_SLSMapConfig_Rearrange,
    Display_PossibleMode_WinXP_Get, Display_BezelOffsetSteppingSize_Get, Display_BezelOffset_Set,
    Display_BezelSupported_Validate, Display_RegammaR1_Get, Display_RegammaR1_Set,
    Display_ColorTemperatureSource_Get, Display_ColorTemperatureSource_Set,
    Count
};

struct AdlFunctions {
    HMODULE library = nullptr;
    std::array<void*, static_cast<size_t>(AdlEntry::Count)> entries{};
    // Whether this table's ADL context is open.
    bool contextCreated = false;

    template <class Function>
    Function get(AdlEntry entry) const
    {
        return reinterpret_cast<Function>(entries[static_cast<size_t>(entry)]);
    }
    bool has(AdlEntry entry) const { return entries[static_cast<size_t>(entry)] != nullptr; }
};

// The process's table.
AdlFunctions& Adl_Functions();
// The entry point's exported name ("ADL_Main_Control_Create", ...).
const char* AdlEntryName(AdlEntry entry);
// Loads the library (once) and resolves every entry point; false when it cannot be loaded.
bool LoadAdl(AdlFunctions& functions);
// Destroys the ADL context when one is open, frees the library and clears the table.
void UnloadAdl(AdlFunctions& functions);
// Opens the ADL context unless it is open; ADL's answer (0 when open), -1 without the entry point.
int AdlCreateContext(AdlFunctions& functions);

// The allocation callback ADL fills its lists through, and its release.
void* __stdcall AdlMemoryAlloc(int size);
void AdlMemoryFree(void* block);
