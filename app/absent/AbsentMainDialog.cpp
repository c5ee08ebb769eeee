// The main dialog is not part of this program yet: asking for the user interface opens nothing.
#include <DebugPrint.h>
#include <UiServices.h>

namespace VMK {

void ShowTintwellGui(HWND)
{
    DebugPrint(L"ShowTintwellGui\n");
    DebugPrint(L"[ShowTintwellGui] this program has no user interface\n");
}

} // namespace VMK
