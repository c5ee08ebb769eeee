#pragma once
// The application shell's process-wide block of fixed text slots that receive registry strings
// of the product key. Each helper reads its value into its slot and uses the slot; the slots
// themselves are not locked (the shell uses them on the main thread).
#include <windows.h>

namespace VMK {

struct SettingsBuffer {
    // Scratch text of the user interface.
    WCHAR uiText[260];
    // Base address of the upgrade page (machine "UpgradeUrl").
    WCHAR upgradeUrl[512];
    // Base address of the support page (machine "SupportUrl").
    WCHAR supportUrl[512];
    // Machine "BUILD_INFO".
    WCHAR buildInfo[100];
    // Machine "Version".
    WCHAR version[50];
    // Folder of the installation's data file (machine "SourceDataFolder").
    WCHAR sourceDataFolder[260];
};

// The block, made on first use with every slot empty; the first use also creates the product
// key in the user hive when it is missing.
SettingsBuffer* GetSettingsBuffer();
// Frees the block at exit; a later GetSettingsBuffer() makes a new one.
void FreeSettingsBuffer();

// Reads the product key's text value `name` of `hive` into `slot` (`slotLength` characters with
// the terminating null). On any failure (no key or value, not text, too long) the slot is left
// empty and the answer is false: a slot never keeps an earlier value's text.
template <size_t N>
bool ReadProductString(HKEY hive, const wchar_t* name, WCHAR (&slot)[N]);
bool ReadProductString(HKEY hive, const wchar_t* name, WCHAR* slot, size_t slotLength);

template <size_t N>
bool ReadProductString(HKEY hive, const wchar_t* name, WCHAR (&slot)[N])
{
    return ReadProductString(hive, name, slot, N);
}

} // namespace VMK
