#pragma once
// What an HTML dialog offers its presenter: its window, calls of the page's functions and the
// page's optical zoom. Called on the dialog's thread only.
#include <windows.h>

#include <list>
#include <string>

namespace VMK {

class IGui {
public:
    virtual ~IGui() = default;
    virtual HWND getHwnd() = 0;
    // Calls the page function with the texts in order; false when no document is loaded
    // (whatever the call itself gave otherwise: a missing function is only logged).
    virtual bool runJs(const std::wstring& function, const std::list<std::wstring>& arguments) = 0;
    // Sets the page's optical zoom in percent and answers the zoom the page reports; 0 only asks.
    virtual int setOpticalZoom(int percent) = 0;
};

} // namespace VMK
