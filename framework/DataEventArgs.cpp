/*
 * Defines the shared key texts that data-event publishers and subscribers compare.
 */
#include "DataEventArgs.h"

namespace VMK {

const wchar_t* const kConfigChangedKey = L"ConfigChanged";
const wchar_t* const kSettingChangedKey = L"SettingChanged";

} // namespace VMK
