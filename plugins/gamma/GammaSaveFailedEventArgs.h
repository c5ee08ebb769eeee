#pragma once
// The data event of the gamma plug-in (publisher 14) that says a display's setting could not be
// written to its file (another user's file in the shared folder, a full disk): the screen shows
// the setting, the file keeps the one before, and the program's next start shows that one.
#include <DataEventArgs.h>

#include <string>

namespace VMK {

class GammaSaveFailedEventArgs : public DataEventArgs {
public:
    static constexpr const wchar_t* kKey = L"save_failed";

    GammaSaveFailedEventArgs(int display, std::wstring path)
        : DataEventArgs(kKey), display(display), path(std::move(path))
    {
    }

    int display;      // the display key (the output's first monitor)
    std::wstring path; // the file that could not be written
};

} // namespace VMK
