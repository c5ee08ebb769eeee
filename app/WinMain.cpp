// Entry point of the program: what exists before the application class runs (the application
// object with its tray thread and its view of the brand's monitors, the registered messages),
// then the application's run.
#include "App.h"
#include "CTintwellApp.h"
#include "ProductAssembly.h"
#include "ProductBrandDisplays.h"
#include "RegisteredMessages.h"

#include <StartupTrace.h>

#include <windows.h>

namespace {

// The desktop's monitors as the process found them when it started, in the log.
const bool g_monitorsTraced = (TraceDesktopMonitors(), true);

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand)
{
    VMK::ProductBrandDisplays brandDisplays;
    VMK::App app(VMK::programProductFactory());
    app.setBrandDisplays(&brandDisplays);
    VMK::RegisteredMessages::get();
    VMK::CTintwellApp application(app);
    return application.run(instance, commandLine, showCommand);
}
