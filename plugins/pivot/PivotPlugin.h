#pragma once
// The pivot plug-in (id 8): turns the Windows desktop of a monitor to match the orientation the
// monitor reports in VCP 0xAA. It polls every 2500 ms on a job thread of its own (the timer only
// posts), once the displays (3) and DDC/CI (2) plug-ins run, and keeps "PivotEnabled" and
// "LockEnabled" per display identity in the product's key.
#include "IPivot.h"

#include <DisplayInfo.h>
#include <PlugInBase.h>
#include <TimerToken.h>

#include <map>
#include <string>

namespace VMK {

class IDdc;
class IDisplay;
class IDisplayTopology;
class IStorage;
class VMKThread;

class PivotPlugin : public PlugInBase, public IPivot {
public:
    static constexpr UINT kPollTimerId = 1;
    static constexpr UINT kPollIntervalMs = 2500;
    static constexpr int kThreadStopMs = 2000;
    // Polls give up on desks this large.
    static constexpr size_t kMaxDisplays = 100;
    static constexpr const wchar_t* kPivotEnabledValue = L"PivotEnabled";
    static constexpr const wchar_t* kLockEnabledValue = L"LockEnabled";
    static constexpr const wchar_t* kAutoPivotChangedKey = L"enable_auto_pivot_changed";

    explicit PivotPlugin(IProduct* product);
    // Stops listening, stops the poll timer and the plug-in's thread.
    ~PivotPlugin() override;
    PivotPlugin(const PivotPlugin&) = delete;
    PivotPlugin& operator=(const PivotPlugin&) = delete;

    // The DDC/CI plug-in reaching state 1 (again) starts polling (again) and announces (8, 1).
    void onPluginEvent(int pluginId, int state) override;
    // "PivotPlugin".
    bool getName(std::wstring& name) override;
    void init() override;
    // Stops the poll timer: no poll starts once the product shuts down.
    void shutdown() override;

    // The angle the monitor reports.
    virtual int readMonitorOrientation(int display);
    // Windows' orientation index (0..3) of the display's current mode; 0 when it cannot be read.
    virtual int getWindowsOrientation(int display);
    // Starts (or restarts) the repeating poll timer when some active display lists VCP 0xAA.
    virtual void startPolling();

    // IPivot
    bool getOrientationValues(int display, std::list<int>& values) override;
    bool isOrientationAvailable(int display) override;
    bool isPivotEnabled(int display) override;
    bool hasPivotSetting(int display) override;
    SaveAnswer setPivotEnabled(int display, bool enabled) override;
    int getOrientationAngle(int display) override;
    bool rotate(int display, int angle) override;
    bool post(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token) override;
    void poll() override;
    SaveAnswer setLockEnabled(int display, bool enabled) override;
    bool isLockEnabled(int display) override;

protected:
    IDdc* ddc() const noexcept { return m_ddc; }
    IDisplay* displays() const noexcept { return m_displays; }
    // Starts the repeating poll timer.
    void startPollTimer();
    // The active displays, or none when there are kMaxDisplays or more.
    std::list<DisplayInfo> pollableDisplays();
    // The DDC/CI cache's VCP 0xAA value (no device read); false when the cache has none.
    bool cachedOrientationCode(int display, int& code);
    // A device read of VCP 0xAA; false (and nothing to act on) when the monitor did not answer.
    bool readOrientationCode(int display, int& code);
    // The VCP 0xAA value the last poll saw of the display; 0xFFFF when none yet.
    int lastSeen(int display) const;
    void remember(int display, int code) { m_lastSeen[display] = code; }
    void forget(int display) { m_lastSeen.erase(display); }
    void fireRotationChanged(LPARAM angle);
    void publishAutoPivotChanged();

private:
    // Ends the polling timer and thread; idempotent.
    void stopPolling();
    // The display's identity, the sub-key of its switches; false for a display not known.
    bool uidOf(int display, std::wstring& uid);
    bool readSwitch(int display, const wchar_t* name, std::wstring& value);
    SaveAnswer writeSwitch(int display, const wchar_t* name, bool enabled);
    IStorage* storage();
    // Whether a rotation to `code` already failed for the display while Windows showed `angle`.
    bool rotationFailedBefore(int display, int code, int windowsAngle) const;

    IDisplay* m_displays = nullptr;          // the displays plug-in; not owned
    IDisplayTopology* m_topology = nullptr;  // its topology; not owned
    IDdc* m_ddc = nullptr;                   // the DDC/CI plug-in; not owned
    VMKThread* m_thread = nullptr;           // the polls' thread; owned
    TimerToken m_timer;                      // the poll timer while it runs
    // Plug-in thread only: display id -> last VCP 0xAA value seen.
    std::map<int, int> m_lastSeen;
    // Plug-in thread only: display id -> (VCP 0xAA value, Windows angle) of a rotation Windows
    // refused, so that a refused rotation is not asked for again at every poll.
    std::map<int, std::pair<int, int>> m_refusedRotations;
};

} // namespace VMK
