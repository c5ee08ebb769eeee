#pragma once
// SystemParametersInfoW's actions for the user's mouse settings.
#include <windows.h>

namespace win32::system {

bool isMouseParameter(UINT action);
// One of those actions, as SystemParametersInfoW answers it.
BOOL mouseParameter(UINT action, UINT uiParam, PVOID pvParam, UINT fWinIni);

} // namespace win32::system
