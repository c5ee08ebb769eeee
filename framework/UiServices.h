#pragma once
// What the application core relies on of the HTML user interface. The user interface defines
// these; the application and the product call them.
#include <windows.h>

#include <memory>

namespace VMK {

class IVMKJob;
class WorkOperation;

// Shows the main dialog modally with `parent` at once, or brings an existing one to the front.
// Returns when the dialog closes.
void ShowTintwellGui(HWND parent);
// Shows the about dialog modally with `parent`.
void ShowAboutDialog(HWND parent);

// Load and save the process-wide cookie store, "global_cookies.xml" in the roaming data folder.
// The product runs both on its worker as jobs; a save the file cannot take yet waits for it.
bool LoadGlobalCookies();
[[nodiscard]] bool SaveGlobalCookies();

// The presenter as the product's job dispatcher sees it.
class IPresenter2 {
public:
    virtual ~IPresenter2() = default;
    // Posts the job to the main dialog's window job thread (never inline); true when posted.
    virtual bool postJob(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token) = 0;
};

} // namespace VMK
