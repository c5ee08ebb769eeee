// The Windows program hands a dialog's page to the system's browser through a hand-off file in
// a folder only the user may open, shown in an application window.
#include "DialogPageOpening.h"
#include "HandOffFolder.h"
#include "PageWindowOpening.h"

namespace browser {
namespace {

class AppWindowOpening : public PageOpening {
public:
    std::optional<std::wstring> writeHandOff(const std::string& address) override { return WriteHandOffFile(address); }
    Opened open(const std::wstring& handOff) override
    {
        return OpenPageWindow(handOff) ? Opened::browserStarted : Opened::failed;
    }
    // The message box comes in front of the person's windows.
    bool tellPageLate(const std::wstring&) override { return false; }
    void remove(const std::wstring& handOff) override { RemoveHandOffFile(handOff); }
};

} // namespace

PageOpening& DialogPageOpening()
{
    static AppWindowOpening opening;
    return opening;
}

} // namespace browser
