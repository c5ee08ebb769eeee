/*
 * Handles the brand's monitors, whose VCP 0xAA values are brand codes converted by
 * Orientation::angleOfBrandCode rather than MCCS values. The timer starts without any capability
 * check. poll keeps the base last-seen map and publishes auto-pivot data events. For a supported
 * monitor, a new brand code that differs from Windows' angle is announced, followed by a
 * kRotationNoticeMs pause, and then rotated to at once.
 */
#include "PivotPlugin_TAVO.h"

#include "Orientation.h"

#include <IDdc.h>
#include <IDisplay.h>

namespace VMK {

namespace {

// Brand models that report their own orientation codes.
constexpr const wchar_t* kAutoPivotModels[] = {L"QXM", L"JYT4", L"QVR"};
// The model whose poll also refreshes VCP 0xED.
constexpr const wchar_t* kRefreshEdModel = L"QXM36EW";
constexpr int kRefreshedCode = 0xED;

bool contains(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

} // namespace

int PivotPlugin_TAVO::readMonitorOrientation(int display)
{
    int code = 0;
    return cachedOrientationCode(display, code) ? code : 0;
}

void PivotPlugin_TAVO::startPolling()
{
    // The timer starts whether or not any display lists VCP 0xAA.
    startPollTimer();
}

int PivotPlugin_TAVO::getOrientationAngle(int display)
{
    if (!isPivotEnabled(display))
        return PivotPlugin::getOrientationAngle(display);
    return Orientation::angleOfBrandCode(readMonitorOrientation(display));
}

void PivotPlugin_TAVO::poll()
{
    for (const DisplayInfo& record : pollableDisplays()) {
        const int display = record.displayId;
        if (!isPivotEnabled(display)) {
            forget(display);
            continue;
        }
        // Any monitor name that contains this model name matches; the value read is not used.
        if (contains(record.monitorName, kRefreshEdModel)) {
            int type = 0, maximum = 0, current = 0;
            ddc()->getVcpSync(display, kRefreshedCode, type, maximum, current);
        }
        int code = 0;
        if (!readOrientationCode(display, code))
            continue;
        const int seen = lastSeen(display);
        // A single read is enough here: no second read and no refusal record, unlike the base
        // poll.
        if (isAutoPivotSupported(display)) {
            if (seen == Orientation::kNoOrientation)
                publishAutoPivotChanged();
            if (code != seen && Orientation::isBrandCode(code)) {
                const int angle = Orientation::angleOfBrandCode(code);
                if (Orientation::angleOfWindowsIndex(getWindowsOrientation(display)) != angle) {
                    fireRotationChanged(angle);
                    // The announcement carries the target angle and goes out before the rotation.
                    Sleep(kRotationNoticeMs);
                    rotate(display, angle);
                }
            }
        } else if (code != seen) {
            publishAutoPivotChanged();
        }
        remember(display, code);
    }
}

bool PivotPlugin_TAVO::isAutoPivotSupported(int display)
{
    std::wstring name;
    if (!monitorNameOf(display, name))
        return false;
    // A listed model is supported only while its cached code is a brand code; any other monitor
    // counts as supported whenever its pivot switch is on.
    for (const wchar_t* model : kAutoPivotModels) {
        if (contains(name, model)) {
            int code = 0;
            return cachedOrientationCode(display, code) && Orientation::isBrandCode(code);
        }
    }
    return isPivotEnabled(display);
}

int PivotPlugin_TAVO::getAutoPivotAngle(int display)
{
    if (isAutoPivotSupported(display) && isPivotEnabled(display))
        return Orientation::angleOfBrandCode(readMonitorOrientation(display));
    return Orientation::angleOfWindowsIndex(getWindowsOrientation(display));
}

bool PivotPlugin_TAVO::monitorNameOf(int display, std::wstring& name)
{
    DisplayInfo record;
    if (displays() == nullptr || !displays()->getDisplayInfo(static_cast<DWORD>(display), record))
        return false;
    name = record.monitorName;
    return true;
}

} // namespace VMK
