#pragma once
// What a page view reports to the dialog that hosts it. Every call comes on the dialog's
// thread, from its message loop.
#include "ExternalMethodTable.h"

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
};

} // namespace VMK
