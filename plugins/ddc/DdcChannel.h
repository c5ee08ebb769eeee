#pragma once
// The base DDC channel. Consecutive transactions of one display are at least 100 ms apart,
// counted from the end of the previous one; after a write that makes the monitor busy (factory
// reset, colour reset, auto setup, input switch) the next transaction first waits until the
// monitor answers again. Construction checks DDC/CI and loads the capabilities, from the
// "capstring" kept in the product's storage or from the monitor.
//
// A monitor speaks DDC/CI when it answers an MCCS version; one that answers its version in a way
// no version reads (a value above the maximum it sends, "unsupported", nothing after taking the
// request) speaks it too when its capabilities read, or its brightness answers (one whose replies
// never came whole, only null messages, replies that do not read or nothing, is first tried on
// the display SDK's back end, whose waits may meet a slow monitor's; so is one whose values read
// and whose whole capabilities string does not, and while the plug-in still has other displays
// to enumerate, that trial waits for them, as do such a string's attempts after its first).
// Such a monitor's version is the one its capabilities name, else 2.1; the channel answers
// VCP 0xDF with it, and waits for it after a busy write by its brightness. A display that speaks
// DDC/CI always counts as listing VCP 0xDF.
//
// A capabilities string is whole once its VCP list closes, whatever its other parentheses do. One
// that stops before is taken for cut short and asked again; only when every path tried gave that
// same text are the codes it lists taken (not its model, unless that closes), and it is not stored.
#include "DdcPacing.h"
#include "ISdkAPI.h"
#include "IDdcChannel.h"
#include "MccsVersion.h"
#include "UnclosedCapabilities.h"
#include "VcpCapabilities.h"

#include <LockedMap.h>
#include <MapLock.h>

#include <atomic>
#include <functional>

namespace VMK {

class DisplayInfo;
class IDdc_Native;
class IProduct;
class WmiBrightnessProbe;

class DdcChannel : public IDdcChannel {
public:
    // The usual pause between two transactions of one display.
    static constexpr DWORD kTransactionGapMs = 100;
    // How often waitForMonitor() asks at most.
    static constexpr int kMonitorPolls = 100;
    // Attempts at reading the capabilities from the monitor.
    static constexpr int kCapabilitiesAttempts = 10;
    // The version of a monitor that speaks DDC/CI and names none, and the maximum the channel
    // answers with a version the monitor does not send itself.
    static constexpr int kAssumedMccsVersion = 0x0201;
    static constexpr int kAnsweredVersionMaximum = 0x3FF;
    static constexpr int kLuminanceCode = 0x10;
    // A monitor that sends the null message is busy: while DDC/CI is checked and the
    // capabilities read, the next request waits this long, twice as long after each further null
    // message up to the longest; the check goes on until kBusyPatienceMs after the first null
    // message, the reading for kBusyPatienceMs of waits more, before they conclude.
    static constexpr DWORD kFirstBusyWaitMs = 400;
    static constexpr DWORD kLongestBusyWaitMs = 800;
    static constexpr DWORD kBusyPatienceMs = 2000;

    // Runs on the thread that enumerates (the DDC thread): checks DDC/CI and loads the
    // capabilities, which talks to the monitor. `product` may be null (no storage, no other
    // plug-ins).
    DdcChannel(IProduct* product, int display);
    ~DdcChannel() override = default;
    DdcChannel(const DdcChannel&) = delete;
    DdcChannel& operator=(const DdcChannel&) = delete;

    bool open() override;
    bool close() override;
    bool setVcp(int code, int value) override;
    bool getVcp(int code, int& type, int& maximum, int& current) override;
    bool sendRaw(const BYTE* bytes, int length) override;
    bool receiveRaw(BYTE* buffer, int* length) override;
    bool getVcpValues(int code, std::list<int>* values) override;
    bool hasVcpValue(int code, int value) override;
    void setDelay(int milliseconds) override;
    void waitDelay() override;
    int getDisplay() override;
    std::wstring getCapabilityModel(std::wstring& model) override;
    VcpAnswer readVcp(int code, int& type, int& maximum, int& current) override;
    int mccsVersion() override;
    bool showsDdcCiNow() override;
    VcpAnswer askWhetherAnswering() override;

    // Checks DDC/CI again (with this class's check) and reloads the capabilities.
    virtual void reloadCapabilities();
    // Whether the check or the capabilities stopped before a trial on the display SDK's back end,
    // or before the capabilities' further attempts on this one, because the plug-in enumerates
    // the other displays first (IDdc_Native::triesLater); the channel then has no DDC/CI until
    // tryDeferredTrial() makes that trial and decides.
    bool hasDeferredTrial() const noexcept;
    void tryDeferredTrial();
    // Whether the display answers its MCCS version. When it neither answers one nor sends a
    // whole reply otherwise (null messages, replies that do not read and silence are no such
    // reply), an external display is tried once more through the display SDK's back end (the
    // plug-in routes it there, the other displays keep theirs), and stays there when it answers
    // there; else it goes back with what it showed before.
    virtual bool checkDdcSupport();
    // The delay the next transaction waits after this one.
    virtual DWORD delayAfter(int code, bool isWrite, int value);
    // Whether a write of the code keeps the monitor from answering for a while: restore factory
    // or colour defaults, auto setup, an input switch.
    static bool makesMonitorBusy(int code) noexcept;
    // Polls the MCCS version (the brightness, for a monitor that does not send its version)
    // until the monitor answers, at most kMonitorPolls times.
    virtual void waitForMonitor(DWORD delay);

protected:
    // Builds the channel without checking DDC/CI or loading the capabilities: for a channel
    // whose own check must run, which its constructor then does through reloadCapabilities().
    struct DeferCheck {};
    DdcChannel(IProduct* product, int display, DeferCheck);

    // One write of the value; the next transaction then waits writeDelay() of its outcome.
    bool writeOnce(int code, int value);
    // The delay the next transaction waits after a write that succeeded or failed.
    virtual DWORD writeDelay(int code, int value, bool written);
    // Adds a code to the capability table as listed.
    void addCapability(const CapEntry& entry);
    // Asks `answers` up to three times, 100 ms apart; then, when `restart`, re-enumerates the
    // back end, and asks once more after 100 ms. True as soon as it answers.
    bool answersAfterRestart(const std::function<bool()>& answers, bool restart = true);
    // Reads `code` straight from the back end, 100 ms apart, until `answered` holds of a read
    // (whether it succeeded, its maximum and value), at most kMonitorPolls times.
    void pollUntilAnswered(int code, const std::function<bool(bool read, int maximum, int current)>& answered);
    // The one Get VCP of the channel: paced, through the display's back end.
    VcpAnswer readFromMonitor(int code, int& type, int& maximum, int& current);
    // A read of luminance that names a range and a value inside it.
    bool readsLuminance();
    // The same for a monitor that answered its version, whose capabilities did not read: it may
    // still be busy with them, so a read that may pass is asked again as the capabilities are.
    bool readsLuminanceOnceFree();
    static bool isSensibleLuminance(int maximum, int current) noexcept;
    // The back end that serves this display.
    ISdkAPI* api() const;

    IProduct* product() const noexcept { return product_; }
    bool isDdcSupported() const noexcept { return ddcSupported_; }
    // Whether a record describes a built-in panel: by its output technology, or by WMI naming
    // its PnP id among the monitors whose brightness Windows controls.
    static bool isInternalPanel(const DisplayInfo& record, WmiBrightnessProbe& probe);

private:
    // Which trial waits for the other displays' enumeration: the check on the display SDK, or
    // the capabilities' attempts still to make (on this back end, then on the display SDK).
    enum class DeferredTrial { None, Check, Capabilities };

    // The check's result becomes the DDC flag, then the capabilities are loaded; `resumed` goes
    // on with the attempts a deferred trial left (capabilitiesAttempt_) instead of starting anew.
    void loadCapabilities(bool ddcSupported, bool resumed = false);
    // The check on the back end that serves the display now; `restart` restarts that back end
    // before the last try.
    bool answersOnThisPath(bool restart);
    // The check through the display SDK's back end, where the display stays when it answers or
    // shows DDC/CI there; else it goes back with what it showed before.
    bool answersOnDisplaySdk(IDdc_Native* native);
    // "<identity>-<video input>", under which the display's capabilities are stored; false
    // when the displays plug-in does not know the display.
    bool storageSubKey(std::wstring& subKey) const;
    // Reads the capabilities from the monitor through `path`, the back end that serves the
    // display now; a string that lists no VCP code, or whose VCP list does not close, is not
    // taken (unclosed_ keeps it). The attempts run from `attempt` (which becomes the next one to
    // make, or kCapabilitiesAttempts once the reading concluded) until `endAttempt`.
    bool readCapabilitiesFromMonitor(VcpCapabilities& capabilities, std::wstring& text,
                                     UnclosedCapabilities::Path path, int& attempt,
                                     int endAttempt = kCapabilitiesAttempts);
    // After every path failed: the codes of the one string with its VCP list left open that
    // every path gave, when it lists any (its model only when that closes). Such a string is
    // not stored: a stored string is taken only whole.
    bool takeUnclosedCapabilities(VcpCapabilities& capabilities);
    // The capabilities' attempts on the back end that serves the display, from capabilitiesAttempt_.
    // While the plug-in has other displays to enumerate and the display SDK is still to try, a
    // failed first attempt leaves the rest for a deferred trial: a monitor too slow for this back
    // end costs the others one attempt, not all of them.
    bool readCapabilitiesOnThisPath(VcpCapabilities& capabilities, std::wstring& text);
    // Reads the capabilities through the display SDK's back end, for a display served elsewhere
    // whose back end did not give them; the display stays there when they come, else goes back.
    bool readCapabilitiesOnDisplaySdk(VcpCapabilities& capabilities, std::wstring& text);
    void useCapabilities(const VcpCapabilities& capabilities);
    // One Get VCP of the MCCS version through the channel; true when it names a version. A monitor
    // that answers otherwise is noted as showing DDC/CI, one that sends the null message as busy,
    // one whose reply came whole ("unsupported", a value above its maximum) as reached.
    bool answersMccsVersion();
    // The display SDK's back end to try an external display on, when the product offers it and
    // the display is not served there yet; null otherwise.
    IDdc_Native* displaySdkToTry();
    // Asks the version again, as the busy monitor's waits allow, until kBusyPatienceMs after its
    // first null message.
    bool answersOnceNotBusy();
    // The wait before the next request after an answer: longer with each null message in a row.
    DWORD busyWaitAfter(VcpAnswer answer);
    // Asks `ask` until it answers with a value, at most kCapabilitiesAttempts times: again after
    // the usual gap, or after the wait a null message asks for while kBusyPatienceMs of such waits
    // last. An answer that cannot pass ends it. True when a value came.
    bool askPatiently(const std::function<VcpAnswer()>& ask);
    // The same from attempt `attempt` until `endAttempt`, stopping there with `attempt` the next
    // one to make; once it concludes (a value, an answer that cannot pass, the patience spent,
    // the last attempt) `attempt` becomes kCapabilitiesAttempts. A resumed series counts its
    // busy waits anew.
    bool askPatiently(const std::function<VcpAnswer()>& ask, int& attempt, int endAttempt);
    // The capabilities from storage or from the monitor; false when neither gives a usable string.
    bool obtainCapabilities(VcpCapabilities& capabilities);

    // The product that owns the plug-in, for storage and other plug-ins; not owned, may be null.
    IProduct* product_;
    // The display id, fixed.
    const int display_;
    // When the next transaction may start.
    DdcPacing pacing_;
    // Guards model_.
    mutable MapLock modelLock_;
    // The capabilities' model name; empty when they name none.
    std::wstring model_;
    // The display answers DDC/CI and its capabilities list at least one code.
    std::atomic<bool> ddcSupported_{false};
    // The MCCS version it speaks; 0 without DDC/CI.
    std::atomic<int> version_{0};
    // VCP 0xDF answers the version; else the channel answers it.
    std::atomic<bool> versionRead_{false};
    // The last check's reads showed a monitor that speaks DDC/CI without answering a version.
    bool showedDdcCi_ = false;
    // The last check's reads got a whole reply that names no version: the back end reaches it.
    bool repliedWhole_ = false;
    // When the last check's reads first met the null message; 0 when they did not.
    ULONGLONG busySinceTick_ = 0;
    // The wait the last null message asked for; 0 after any other answer. DDC thread only.
    DWORD busyWaitMs_ = 0;
    // The trial left for after the other displays' enumeration. DDC thread only.
    DeferredTrial deferredTrial_ = DeferredTrial::None;
    // The next capabilities attempt on the back end that serves the display;
    // kCapabilitiesAttempts once that back end has concluded. DDC thread only.
    int capabilitiesAttempt_ = 0;
    // The replies of the capabilities' reading whose VCP list did not close. DDC thread only.
    UnclosedCapabilities unclosed_;
    // The codes the capabilities list, with their values.
    LockedMap<int, CapEntry> table_;
};

} // namespace VMK
