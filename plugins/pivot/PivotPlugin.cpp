/*
 * Keeps each display's Windows rotation in step with the orientation its monitor reports over
 * DDC/CI. init looks up the displays and DDC/CI plug-ins, creates the poll thread, and starts
 * polling once both dependencies run; onPluginEvent can start polling again later. poll walks the
 * active displays, remembers the last VCP 0xAA value of each, and turns the desktop through the
 * topology interface when a value read twice differs from Windows' angle. Per-display switches are
 * stored as "1" or "0" in the product's storage under the display's uid.
 */
#include "PivotPlugin.h"

#include "AutoPivotPollingJob.h"
#include "Orientation.h"

#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IDdc.h>
#include <IDisplay.h>
#include <IDisplayTopology.h>
#include <IExecute.h>
#include <IProduct.h>
#include <IStorage.h>
#include <SystemEventId.h>
#include <VMKThread.h>
#include <WmNotificationArgs.h>

#include <cwchar>

namespace VMK {

namespace {

// lastSeen returns this for a display with no entry, so poll does not report a display's first
// read code as a change.
constexpr int kNothingSeen = 0xFFFF;

} // namespace

PivotPlugin::PivotPlugin(IProduct* product) : PlugInBase(product, kPivotPluginId) {}

PivotPlugin::~PivotPlugin()
{
    dropSubscriptions();
    // stopPolling clears m_thread, so running it here after shutdown already did does nothing
    // more.
    stopPolling();
}

void PivotPlugin::stopPolling()
{
    // The timer stops first, so it starts no new job for the thread being stopped. The thread gets
    // kThreadStopMs (2000 ms) before it is deleted, and the cleared pointer makes post refuse any
    // later job.
    m_timer.stop();
    if (m_thread) {
        m_thread->stop(kThreadStopMs);
        delete m_thread;
        m_thread = nullptr;
    }
}

void PivotPlugin::onPluginEvent(int pluginId, int state)
{
    // Every plug-in's state is recorded, so checkDependencies also sees the displays plug-in's
    // state, although only a DDC/CI event acts.
    updateDependency(pluginId, state);
    if (pluginId != kDdcPluginId || !checkDependencies())
        return;
    // Every arrival of the DDC/CI plug-in at state 1 is announced and restarts polling.
    exchangeState(kPluginRunning);
    if (product() != nullptr)
        product()->firePluginEvent(kPivotPluginId, kPluginRunning);
    // This starts the timer only if some active display lists VCP 0xAA values.
    startPolling();
}

bool PivotPlugin::getName(std::wstring& name)
{
    name = L"PivotPlugin";
    return true;
}

void PivotPlugin::init()
{
    // The state stays starting until both dependencies are met, here or later in onPluginEvent.
    enterState(kPluginStarting);
    if (product() != nullptr) {
        if (m_displays == nullptr) {
            // One plug-in object is cast to both IDisplay and IDisplayTopology; either pointer
            // stays null if the object lacks that interface, and every later use checks for null.
            IPlugin* plugin = product()->getPlugin(kDisplaysPluginId);
            m_displays = dynamic_cast<IDisplay*>(plugin);
            m_topology = dynamic_cast<IDisplayTopology*>(plugin);
        }
        if (m_ddc == nullptr)
            m_ddc = dynamic_cast<IDdc*>(product()->getPlugin(kDdcPluginId));
    }
    // The thread is created before startPolling, so posted jobs have a thread to run on; a null
    // thread makes post return false.
    m_thread = VMKThread::create();
    if (m_thread == nullptr)
        DebugPrint(L"PivotPlugin: the poll thread could not be started\n");
    setDependencies({kDisplaysPluginId, kDdcPluginId});
    if (checkDependencies()) {
        enterState(kPluginRunning);
        startPolling();
    }
    // On the first run, display 0's switch is stored as enabled; an existing setting, even "0", is
    // kept.
    if (!hasPivotSetting(0)) {
        if (const SaveAnswer answer = setPivotEnabled(0, true); !answer.isWritten())
            DebugPrint(L"PivotPlugin: the first \"PivotEnabled\" was not stored (%lu)\n", answer.error);
    }
    listener().subscribe(product(), kDisplaysPluginId, static_cast<IDataEvent*>(this));
}

// The product shuts every plug-in down before it deletes any: the polling thread, which reads
// the monitors through the DDC/CI plug-in, ends here, while that plug-in still exists.
void PivotPlugin::shutdown()
{
    stopPolling();
}

int PivotPlugin::readMonitorOrientation(int display)
{
    int code = 0;
    // A failed device read gives 0, not an error; a read code is converted as an MCCS value.
    return readOrientationCode(display, code) ? Orientation::angleOfMccsValue(code) : 0;
}

int PivotPlugin::getWindowsOrientation(int display)
{
    DisplayInfo record;
    // The adapter name from the displays plug-in names the device for EnumDisplaySettingsW, which
    // needs dmSize set and returns the mode in use.
    if (m_displays == nullptr || !m_displays->getDisplayInfo(static_cast<DWORD>(display), record))
        return 0;
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if (!EnumDisplaySettingsW(record.adapterName.c_str(), ENUM_CURRENT_SETTINGS, &mode))
        return 0;
    return Orientation::windowsIndexOf(mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayOrientation);
}

void PivotPlugin::startPolling()
{
    // Without DDC/CI nothing can be read, so no timer starts. The first display whose VCP 0xAA
    // values can be listed starts the timer and ends the loop; if no display answers, polling
    // stays off until onPluginEvent calls this again.
    if (m_ddc == nullptr)
        return;
    for (const DisplayInfo& record : pollableDisplays()) {
        std::list<int> values;
        if (m_ddc->getVcpValues(record.displayId, Orientation::kVcpCode, values)) {
            startPollTimer();
            return;
        }
    }
}

void PivotPlugin::startPollTimer()
{
    auto* dispatcher = dynamic_cast<IExecute*>(product());
    if (dispatcher == nullptr)
        return;
    std::shared_ptr<IVMKJob> job = std::make_shared<PivotTimerJob>(this);
    // m_timer receives the timer's token, which stopPolling uses to stop it.
    if (!dispatcher->startTimer(kPollTimerId, kPollIntervalMs, true, &job, &m_timer))
        DebugPrint(L"PivotPlugin: the poll timer could not be started\n");
}

bool PivotPlugin::getOrientationValues(int display, std::list<int>& values)
{
    return m_ddc != nullptr && m_ddc->getVcpValues(display, Orientation::kVcpCode, values);
}

bool PivotPlugin::isOrientationAvailable(int display)
{
    int code = 0;
    // Only the DDC/CI cache is read, and kNoOrientation counts as not available.
    return cachedOrientationCode(display, code) && code != Orientation::kNoOrientation;
}

bool PivotPlugin::isPivotEnabled(int display)
{
    std::wstring value;
    // A missing switch reads as off; the text is parsed in base 10, so "1" is on, and "0" or text
    // that is not a number is off.
    return readSwitch(display, kPivotEnabledValue, value) && std::wcstol(value.c_str(), nullptr, 10) != 0;
}

// Only whether a switch exists matters here: a stored "0" still counts as a setting.
bool PivotPlugin::hasPivotSetting(int display)
{
    std::wstring value;
    return readSwitch(display, kPivotEnabledValue, value);
}

SaveAnswer PivotPlugin::setPivotEnabled(int display, bool enabled)
{
    return writeSwitch(display, kPivotEnabledValue, enabled);
}

int PivotPlugin::getOrientationAngle(int display)
{
    return Orientation::angleOfWindowsIndex(getWindowsOrientation(display));
}

bool PivotPlugin::rotate(int display, int angle)
{
    if (m_topology == nullptr)
        return false;
    // If the topology already reports the wanted code, nothing is set and the call succeeds; a
    // failed getRotation falls through to setRotation.
    const int wanted = Orientation::rotationCodeOfAngle(angle);
    int current = 0;
    if (m_topology->getRotation(static_cast<DWORD>(display), current) == ERROR_SUCCESS && current == wanted)
        return true;
    const LONG result = m_topology->setRotation(static_cast<DWORD>(display), wanted);
    if (result != ERROR_SUCCESS)
        DebugPrint(L"PivotPlugin: turning display %d to %d degrees failed: %ld\n", display, angle, result);
    return result == ERROR_SUCCESS;
}

bool PivotPlugin::post(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token)
{
    auto* dispatcher = dynamic_cast<IExecute*>(product());
    if (dispatcher == nullptr || m_thread == nullptr)
        return false;
    // The job runs on the plug-in's own thread; without a dispatcher or thread nothing is queued.
    return dispatcher->runOnThread(m_thread, &job, token, IVMKThread::kPostPriority);
}

void PivotPlugin::poll()
{
    for (const DisplayInfo& record : pollableDisplays()) {
        const int display = record.displayId;
        if (!isPivotEnabled(display)) {
            // Dropping the last value means that after the switch is turned on again, the
            // display's first code is again not reported as a change.
            forget(display);
            continue;
        }
        const int windowsAngle = getOrientationAngle(display);
        int code = 0;
        if (!readOrientationCode(display, code))
            continue;
        const int seen = lastSeen(display);
        if (seen != code) {
            // The first value seen of a display is no change.
            if (seen != kNothingSeen)
                fireRotationChanged(0);
            remember(display, code);
        }
        // Codes outside 1..4 are remembered but never acted on, and neither is a code whose angle
        // Windows already shows.
        if (code < 1 || code > 4 || Orientation::angleOfMccsValue(code) == windowsAngle)
            continue;
        // A monitor being turned reports in passing: act only on a value read twice.
        int again = 0;
        // A rotation that failed for this same code while Windows showed this same angle is not
        // asked for again. A change of either value ends the match and allows another try.
        if (!readOrientationCode(display, again) || again != code || rotationFailedBefore(display, code, windowsAngle))
            continue;
        // Success clears the display's refusal record; failure records the (code, windowsAngle)
        // pair that was refused.
        if (rotate(display, Orientation::angleOfMccsValue(code)))
            m_refusedRotations.erase(display);
        else
            m_refusedRotations[display] = {code, windowsAngle};
    }
}

SaveAnswer PivotPlugin::setLockEnabled(int display, bool enabled)
{
    return writeSwitch(display, kLockEnabledValue, enabled);
}

bool PivotPlugin::isLockEnabled(int display)
{
    std::wstring value;
    return readSwitch(display, kLockEnabledValue, value) && std::wcstol(value.c_str(), nullptr, 10) != 0;
}

std::list<DisplayInfo> PivotPlugin::pollableDisplays()
{
    std::list<DisplayInfo> records;
    // A failed query, or kMaxDisplays (100) or more active displays, gives an empty list, so
    // startPolling and poll then do nothing.
    if (m_displays == nullptr || !m_displays->getActiveDisplayInfos(records) || records.size() >= kMaxDisplays)
        return {};
    return records;
}

bool PivotPlugin::cachedOrientationCode(int display, int& code)
{
    int type = 0, maximum = 0, current = 0;
    if (m_ddc == nullptr || !m_ddc->queryVcp(display, Orientation::kVcpCode, type, maximum, current))
        return false;
    // Only the current value is returned; the type and maximum are dropped.
    code = current;
    return true;
}

bool PivotPlugin::readOrientationCode(int display, int& code)
{
    int type = 0, maximum = 0, current = 0;
    if (m_ddc == nullptr || !m_ddc->getVcpSync(display, Orientation::kVcpCode, type, maximum, current))
        return false;
    code = current;
    return true;
}

int PivotPlugin::lastSeen(int display) const
{
    const auto found = m_lastSeen.find(display);
    return found == m_lastSeen.end() ? kNothingSeen : found->second;
}

void PivotPlugin::fireRotationChanged(LPARAM angle)
{
    if (product() == nullptr)
        return;
    // The angle travels as the notification's lParam; the base poll passes 0.
    WmNotificationArgs args(0, 0, angle);
    product()->fireSystemEvent(kDisplayRotationChanged, &args);
}

void PivotPlugin::publishAutoPivotChanged()
{
    if (product() == nullptr)
        return;
    DataEventArgs args(kAutoPivotChangedKey);
    product()->fireDataEvent(kPivotPluginId, &args);
}

bool PivotPlugin::uidOf(int display, std::wstring& uid)
{
    DisplayInfo record;
    if (m_displays == nullptr || !m_displays->getDisplayInfo(static_cast<DWORD>(display), record))
        return false;
    m_displays->getUid(record, uid);
    return true;
}

bool PivotPlugin::readSwitch(int display, const wchar_t* name, std::wstring& value)
{
    std::wstring uid;
    // The product itself is the storage. Switches sit in user scope under the display's uid, so an
    // unknown display has no setting.
    IStorage* settings = storage();
    return settings != nullptr && uidOf(display, uid) &&
           settings->getString(IStorage::kUserScope, name, value, uid.c_str());
}

SaveAnswer PivotPlugin::writeSwitch(int display, const wchar_t* name, bool enabled)
{
    std::wstring uid;
    IStorage* settings = storage();
    if (settings == nullptr)
        return SaveAnswer::refused(ERROR_NOT_SUPPORTED);
    if (!uidOf(display, uid))
        return SaveAnswer::refused(ERROR_NOT_FOUND);
    // The stored form is "1" or "0", which isPivotEnabled parses with wcstol.
    const bool stored = settings->setString(IStorage::kUserScope, name, enabled ? L"1" : L"0", uid.c_str());
    // GetLastError is read right after setString, so SaveAnswer carries that call's error code.
    return SaveAnswer::of(stored, GetLastError());
}

IStorage* PivotPlugin::storage()
{
    return dynamic_cast<IStorage*>(product());
}

bool PivotPlugin::rotationFailedBefore(int display, int code, int windowsAngle) const
{
    const auto found = m_refusedRotations.find(display);
    // Both the code and the Windows angle must match the recorded pair.
    return found != m_refusedRotations.end() && found->second == std::make_pair(code, windowsAngle);
}

} // namespace VMK
