// GDI+ sessions: counted by the machine; pictures are loaded and drawn only while one is open.
#include <gdiplus.h>

#include "Sessions.h"

#include <sim/ProcessSettings.h>

#include <mutex>
#include <set>

namespace Gdiplus {
namespace {

struct Sessions {
    std::mutex mutex;
    std::set<ULONG_PTR> open;
    ULONG_PTR nextToken = 0x6D70;
};

Sessions& sessions()
{
    static auto* instance = new Sessions;
    return *instance;
}

sim::ProcessSettings& settings()
{
    return sim::Machine::current().component<sim::ProcessSettings>();
}

// GDI+ has no background work on this machine, so the hook has nothing to run.
Status WINAPI notificationHook(ULONG_PTR* token)
{
    if (!token)
        return InvalidParameter;
    *token = 1;
    return Ok;
}

void WINAPI notificationUnhook(ULONG_PTR) {}

} // namespace

bool sessionOpen()
{
    std::lock_guard lock(sessions().mutex);
    return !sessions().open.empty();
}

Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input || (input->SuppressBackgroundThread && !output))
        return InvalidParameter;
    if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3)
        return UnsupportedGdiplusVersion;
    if (output) {
        output->NotificationHook = input->SuppressBackgroundThread ? &notificationHook : nullptr;
        output->NotificationUnhook = input->SuppressBackgroundThread ? &notificationUnhook : nullptr;
    }
    {
        std::lock_guard lock(sessions().mutex);
        *token = sessions().nextToken++;
        sessions().open.insert(*token);
    }
    settings().changeGdiplusSessions(+1);
    return Ok;
}

void WINAPI GdiplusShutdown(ULONG_PTR token)
{
    {
        std::lock_guard lock(sessions().mutex);
        if (sessions().open.erase(token) == 0)
            return;
    }
    settings().changeGdiplusSessions(-1);
}

} // namespace Gdiplus
