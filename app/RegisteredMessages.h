#pragma once
// The program's registered window messages. Registered once per process, before the hidden
// window exists; every process of the session gets the same numbers for the same names.
#include <windows.h>

namespace VMK {

struct RegisteredMessages {
    UINT colorSpace;          // "TintwellColorSpace": answered with 0
    UINT setColorSpace;       // "SetTintwellColorSpace": answered with 0
    UINT getColorSpace;       // "GetTintwellColorSpace"
    UINT technicolorPopup;    // "TintwellTechnicolorPopup"
    UINT resetColorSpace;     // "TintwellResetColorSpace": answered with 0
    UINT hotkey;              // "TAVOMonovueHotkey": toggles the user interface
    UINT changed;             // "TAVOMonovueChanged"
    UINT displayUninstall;    // "TAVODisplayUninstall": restore the displays and quit

    // Registers the messages on the first call.
    static const RegisteredMessages& get();
};

} // namespace VMK
