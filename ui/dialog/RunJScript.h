#pragma once
// Calls a global function of a page's script by name with text arguments, on the page's
// thread; logs a missing document or function.
#include "IHtmlView.h"

#include <string>
#include <vector>

namespace VMK {

// Answers the function's result code, or 0 when there is no document or no such function; a
// document without script answers E_FAIL.
HRESULT RunJScript(const std::wstring& function, IHtmlView* view, const std::vector<std::wstring>& arguments);

} // namespace VMK
