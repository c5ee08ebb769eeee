#include "RegisteredMessages.h"

#include <DebugPrint.h>

namespace VMK {
namespace {

UINT registerMessage(const wchar_t* name)
{
    const UINT message = RegisterWindowMessageW(name);
    if (!message)
        DebugPrint(L"[RegisteredMessages] %s not registered: %lu\n", name, GetLastError());
    return message;
}

} // namespace

const RegisteredMessages& RegisteredMessages::get()
{
    static const RegisteredMessages messages{
        registerMessage(L"TintwellColorSpace"),
        registerMessage(L"SetTintwellColorSpace"),
        registerMessage(L"GetTintwellColorSpace"),
        registerMessage(L"TintwellTechnicolorPopup"),
        registerMessage(L"TintwellResetColorSpace"),
        registerMessage(L"TAVOMonovueHotkey"),
        registerMessage(L"TAVOMonovueChanged"),
        registerMessage(L"TAVODisplayUninstall"),
    };
    return messages;
}

} // namespace VMK
