#pragma once
// What a page view reports to the dialog that hosts it. Every call comes on the dialog's
// thread, from its message loop.
#include "ExternalMethodTable.h"

#include <windows.h>

#include <string>
#include <vector>

namespace VMK {

class IHtmlViewHost {
public:
    virtual ~IHtmlViewHost() = default;
    // A navigation to `url` is about to start.
    virtual void onBeforeNavigate(const std::wstring& url) = 0;
    // The document of `url` has loaded; the page's functions can be called from now on.
    virtual void onDocumentComplete(const std::wstring& url) = 0;
    // Page script called a method of the external object.
    virtual ExternalCallStatus onExternalCall(const std::wstring& method, const std::vector<ExternalValue>& arguments,
                                              ExternalValue& result) = 0;
    // The page element `elementId` was clicked.
    virtual void onElementClick(const std::wstring& elementId) = 0;
    // A key the page received, as the message for the view's innermost window: pre-translated
    // by the dialog and, unless it takes it, dispatched. True when the dialog took it, so the
    // page must not act on it.
    virtual bool onPageKey(MSG& message) = 0;
};

} // namespace VMK
