/*
 * Turns the view's call outcome into a single result code and logs each failure. No view, no
 * document and no function all answer 0, the value of S_OK, so a caller cannot tell them apart
 * from a function that succeeded.
 */
#include "RunJScript.h"

#include <DebugPrint.h>

namespace VMK {

HRESULT RunJScript(const std::wstring& function, IHtmlView* view, const std::vector<std::wstring>& arguments)
{
    // Checked first so that a null view is never used.
    if (!view || !view->hasDocument()) {
        DebugPrint(L"[RunJScript] spHtmlDoc is NULL\n");
        return 0;
    }
    const PageCallResult call = view->callFunction(function, arguments);
    switch (call.outcome) {
    case PageCallResult::Outcome::noDocument:
        DebugPrint(L"[RunJScript] spHtmlDoc is NULL\n");
        return 0;
    case PageCallResult::Outcome::noScript:
        DebugPrint(L"[RunJScript] Failed to execute: %s\n", function.c_str());
        return E_FAIL;
    case PageCallResult::Outcome::noFunction:
        DebugPrint(L"[RunJScript] Function does not exist: %s\n", function.c_str());
        return 0;
    case PageCallResult::Outcome::invoked:
        break;
    }
    return call.code;
}

} // namespace VMK
