#pragma once
// The display SDK's runtime settings: one constant table names every setting by a numeric key
// with its registry value name, default text, the key that holds it (kind) and the hive it is
// sought in (scope). Texts are 8-bit.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>

// Which registry key holds a setting.
enum RuntimeSettingKind : std::int32_t {
    kRuntimeKindPreviousKey = 5,  // the key of the previous lookup
    kRuntimeKindGivenPath = 7,    // the caller's path (the application key for the plain operations)
    kRuntimeKindRpc = 8,          // "Software\Vellmark\RPC"
    kRuntimeKindRpcIncoming = 9,  // "Software\Vellmark\RPC\Incoming"
    kRuntimeKindRpcOutgoing = 10, // "Software\Vellmark\RPC\Outgoing"
    // Any other kind also keeps the key of the previous lookup.
};

// Which hive a setting is sought in.
enum RuntimeSettingScope : std::int32_t {
    kRuntimeScopeMachine = 1,
    kRuntimeScopeUser = 2,
    kRuntimeScopeUserThenMachine = 3, // then the default
};

// The keys of the settings this program uses.
enum RuntimeSettingKey : std::int32_t {
    kSettingReEnumCapString = 3257,
    kSettingCurrDispRegPath = 3258,
    kSettingDisplayDriverVersion = 4024,
    kSettingPowerConsumptionRegPath = 4025,
    kSettingPowerConsumptionTablePointer = 4026,
};

struct sRuntimeSetting {
    std::int32_t key;
    char name[56];           // the registry value name
    const char* defaultText; // null: the setting has no default
    std::int32_t kind;       // RuntimeSettingKind
    std::int32_t scope;      // RuntimeSettingScope
};

// Every setting, in the table's order.
std::span<const sRuntimeSetting> RuntimeSettings();
// The row with the key, or null.
const sRuntimeSetting* FindRuntimeSetting(int key);

// The sub-key of the last lookup, shared by every lookup of the process (not locked: the SDK
// runs on one thread). It starts as "Software\Vellmark, Inc.\Orbelle".
const char* CurrentRuntimeSubKey();
// Sets the sub-key for the row's kind (kind 7 takes `path`); false for a kind that keeps the
// previous sub-key.
bool SelectRuntimeKey(const sRuntimeSetting& row, const char* path);

// Reads a text setting into `buffer` of `size` bytes, always terminated (a longer text is cut).
// True when the registry held it as text; otherwise the default (or an empty text) and false.
// A scope-3 setting whose machine key cannot be opened takes its default and answers true.
bool GetRuntimeString(int key, char* buffer, int size);
// Writes a text setting (creating its key); answers the Windows result, and an error for a
// missing text (ERROR_INVALID_PARAMETER) or a key not in the table (ERROR_NOT_FOUND).
LONG SetRuntimeString(int key, const char* text);

// The capacity GetCurrDispRegPath fills.
inline constexpr int kCurrDispRegPathCapacity = 500;
// "CurrDispRegPath" from "Software\Vellmark\Lumeric" (64-bit view) into a buffer of
// kCurrDispRegPathCapacity bytes.
bool GetCurrDispRegPath(char* buffer);
// Writes "ReEnumCapString" as a DWORD below `path` in the user hive; answers the Windows result.
LONG SetReEnumCapString(DWORD value, const char* path);
