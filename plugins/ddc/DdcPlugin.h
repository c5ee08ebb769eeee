#pragma once
// The DDC/CI plug-in (id 2): a channel per active display, the VCP value cache, a job thread
// of its own (the DDC thread) on which every monitor transaction runs, and the process's DDC
// back end. Other subsystems reach it through IDdc (values), the DDC jobs through IMccs, the
// enumeration job through IDdcEnum. It follows the displays plug-in (id 3): it enumerates
// once that plug-in runs, and 5000 ms after a "ConfigChanged" it enumerates the displays that
// came or moved; the others stay as they are.
//
// Each display is enumerated on its own, and the other displays answer as ever meanwhile. A
// display found without DDC/CI is looked at again when it is next addressed, with a back-off,
// and at once after the PC resumed or its display came on; a changed answer is published as
// "DdcSupportChanged". A write the monitor took is read back once its burst of writes has settled;
// when the monitor still answers the value it held before the series of writes, or one this program
// sent since a read last agreed, the last value asked for is sent once more (a monitor may ignore a
// write that comes too soon after the one before), and the next read-back is believed; any other
// value was set at the monitor's own menu and stays. A read of such an old value, after a write of
// a value the monitor lists that the person made less than DdcAskedValues::kOldAnswerBoundMs ago (a
// slow or fading panel answers its old value for a while), is not shown: a later read that agrees
// settles it, else the monitor is read once more when the bound has passed and its answer is shown.
// Nor is a value between those and the one asked for, read meanwhile (a backlight that glides
// answers the values on its way): the monitor is read again kOnItsWayReadAfterMs later, and such a
// value is taken for the menu's only when two reads in a row, some time apart, find it. A read-back
// that finds a value of the drag which such a backlight passes on its way reads back again so: the
// last value is sent once more only when the monitor stands on it.
// A read that reached the monitor before a write of its code still on its way (writes go ahead of
// queued reads, but a read may be under way already) answers the value from before that write: it
// is neither shown nor taken to contradict it. A write the monitor did not take is published as
// "ddc_write_refused" (DdcWriteRefusedEventArgs).
//
// One keeper (DdcWriteKeeper) holds the writes a monitor cannot take now, the newest of each
// code, under the monitor's identity: while it is enumerated, while a look at it is under way
// (copies of what its gamma emulation took), while it is busy after a write that keeps it from
// answering for a while (an input switch, a reset; its reads answer nothing meanwhile and the
// other monitors go on), and while it is away from the desktop. They are sent once the monitor
// gives a definite answer: its enumeration found DDC/CI, or, busy, it answers a question with a
// value, "unsupported" or a value above its maximum. They are refused when it cannot take them: its
// enumeration found no DDC/CI, or it stayed busy kBusyBoundMs after the write; whoever shows them
// is told, and what the monitor holds is published (what its enumeration read, else the value
// before them). A monitor away from the desktop is waited for: its enumeration once it is back
// decides, unless it stays away kAwayBoundMs, when they are refused. A monitor whose identity is
// made of its display id (no EDID) cannot be told from the next one shown on that display: its
// writes are refused as it leaves. A look that finds no DDC/CI drops its copies without a word:
// the ramp took them.
#include "DdcAskedValues.h"
#include "DdcDisplayStates.h"
#include "DdcEventGate.h"
#include "DdcJobBase.h"
#include "DdcPendingWrites.h"
#include "DdcReadResult.h"
#include "DdcWriteKeeper.h"
#include "DdcWriteRequest.h"
#include "IDdc.h"
#include "IDdcChannel.h"
#include "IDdcEnum.h"
#include "IDdcSupport.h"
#include "IMccs.h"
#include "MccsVersion.h"
#include "VCPCache.h"

#include <ValueCheck.h>

#include <DisplayInfo.h>
#include <LockedMap.h>
#include <MapLock.h>
#include <PlugInBase.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace VMK {

class DdcEnumerateJob;
class DdcTimers;
class DispConfigChangedEventArgs;
class IDisplay;
class VMKThread;

class DdcPlugin : public PlugInBase, public IDdc, public IMccs, public IDdcEnum, public IDdcSupport {
public:
    static constexpr int kFirmwareLevelCode = 0xC9;
    static constexpr int kRestoreFactoryDefaultsCode = 0x04;
    // How long the displays settle after "ConfigChanged" before the channels are built anew.
    static constexpr int kConfigChangedDelayMs = 5000;
    static constexpr int kThreadStopMs = 2000;
    // How long after the last write of a code its value is read back.
    static constexpr DWORD kReadBackAfterMs = 1500;
    // How long after a read that found a monitor on its way to a value sent it is read again: a
    // backlight that glides moves a good way meanwhile, one stopped at its menu does not.
    static constexpr DWORD kOnItsWayReadAfterMs = 500;
    // The maximum of a continuous control whose monitor never told one.
    static constexpr int kAssumedMaximum = 100;
    // How often a monitor busy after a write is asked whether it answers again, and how long
    // after the write its held writes are given up.
    static constexpr DWORD kBusyAskEveryMs = 500;
    static constexpr ULONGLONG kBusyBoundMs = 10000;
    // How long the writes held for a monitor that left the desktop wait for its return: long
    // enough for one that drops off while it switches its input or wakes, short enough that one
    // unplugged for good is told about.
    static constexpr ULONGLONG kAwayBoundMs = 30000;

    explicit DdcPlugin(IProduct* product);
    // Stops the DDC thread, deletes the channels and the back end.
    ~DdcPlugin() override;
    DdcPlugin(const DdcPlugin&) = delete;
    DdcPlugin& operator=(const DdcPlugin&) = delete;

    void onPluginEvent(int pluginId, int state) override;
    // "DdcPlugin".
    bool getName(std::wstring& name) override;
    // Starts the DDC thread and the back end, follows the displays plug-in and enumerates once
    // it runs. On the main thread, once.
    void init() override;
    // Stops the DDC thread: nothing reaches a monitor once the product shuts down.
    void shutdown() override;
    // Publisher 3: "ConfigChanged" enumerates the displays that came or moved after 5000 ms and
    // forgets those that went; every event makes the shell context menu rebuild.
    void onDataEvent(int id, DataEventArgs* args) override;
    // The PC resumed, or its display came on: displays found without DDC/CI are looked at again.
    void onSystemEvent(int id, SystemEventArgs* args) override;

    // "IDdc", "IMccs" or "IDdcSupport" give that part; false for any other name.
    virtual bool queryInterface(const std::wstring& name, void** part);
    // Whether the display has a channel that speaks DDC/CI (its capabilities list VCP 0xDF).
    virtual bool hasChannel(int display);
    // The value that resets the code (1 for 0x04, 0x05 and 0x08); false for any other code.
    virtual bool getResetValue(int display, int code, int& value);
    // Called after each answer of a batch read, on the DDC thread.
    virtual void onValueRead(int display, int code, int current);
    // A new channel for the display; it checks DDC/CI and loads the capabilities.
    virtual std::shared_ptr<IDdcChannel> createChannel(int display);
    // While an enumeration of every display has displays still to go, a display's trial on the
    // display SDK waits for them (its channel notes it, and the enumeration makes it after them):
    // true then. On the DDC thread.
    bool deferTrialWhileOthersWait() const noexcept;
    // Makes the process's back end when there is none.
    virtual void createSdkApi();
    // Deletes the process's back ends, the display SDK's beside it too.
    virtual void deleteSdkApi();
    // Empties and disables the cache, then deletes the channels.
    virtual void clear();
    // Builds the channels of the active displays and reads what the enumeration reads; on the
    // DDC thread.
    void enumerateNow();
    // Builds the display's channel and reads what the enumeration reads; then the display is
    // ready and takes the writes kept for its monitor. `stepwise` makes each read a job of its
    // own, so that other displays' reads and writes go in between; a display served by the
    // display SDK beside the others is always read so. On the DDC thread.
    void enumerateOne(const DisplayInfo& record, bool stepwise);
    // enumerateOne() once the display's channel is built.
    void enumerateWithChannel(const DisplayInfo& record, std::shared_ptr<IDdcChannel> channel, bool stepwise);
    // Makes the trials on the display SDK that waited for the other displays, and enumerates
    // their displays.
    void tryDeferredTrials();
    // What enumerateOne() does after the channel of a display served by the display SDK beside the
    // others, as a job of its own: prepares the reads and makes them stepwise.
    void readForEnumerationLater(DisplayInfo record, std::shared_ptr<IDdcChannel> channel);
    // Whether the display is served by the display SDK beside the back end of the others.
    static bool servedBesideTheRest(int display);
    // What the enumeration does once a display's channel is built, before its reads: names the
    // back end; returns the codes it reads, the firmware level when the display speaks DDC/CI.
    virtual std::vector<int> prepareEnumeration(const DisplayInfo& record);
    // One read of the enumeration into the cache, without an event.
    void readForEnumeration(int display, int code);

    // IDdc
    bool enumerate(std::shared_ptr<WorkOperation>* token, int delayMs) override;
    bool reset(int display, std::list<int>& codes) override;
    bool refresh(int display, std::list<int>& codes, int mode) override;
    bool refresh(int display, std::list<int>& codes) override;
    bool setVcpSync(int display, int code, int value) override;
    bool setVcp(int display, int code, int value, std::shared_ptr<WorkOperation>* token) override;
    bool getVcpSync(int display, int code, int& type, int& maximum, int& current) override;
    bool getVcp(int display, int code, int& type, int& maximum, int& current, std::shared_ptr<WorkOperation>* token,
                int mode) override;
    bool getVcp(int display, int code, int& type, int& maximum, int& current,
                std::shared_ptr<WorkOperation>* token) override;
    bool getVcpValues(int display, int code, std::list<int>& values) override;
    bool hasVcpValue(int display, int code, int value) override;
    bool queryVcp(int display, int code, int& type, int& maximum, int& current) override;
    void post(int display, std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token, int mode) override;
    void post(int display, std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token) override;
    bool isDdcThread(int display) override;
    bool reserved() override;
    bool stepVcpScaled(int code, int reference, int delta, std::list<int>& displays) override;
    bool stepVcp(int code, int delta, std::list<int>& displays) override;
    bool setVcpAll(int code, int value, std::list<int>& displays) override;
    bool getVcpAll(int code, std::list<int>& displays) override;
    bool resetAll(int code, std::list<int>& displays) override;
    void snapshotVcp(int code) override;
    void clearSnapshot() override;
    bool stepVcpScaled2(int code, int reference, int delta, std::list<int>& displays) override;
    bool getDdcApiName(int display, std::wstring& name) override;
    bool getCapabilityModel(int display, std::wstring& model) override;

    // IMccs: on the DDC thread of a running plug-in only.
    bool open(int display) override;
    bool close(int display) override;
    bool setVcp(int display, int code, int value) override;
    bool getVcp(int display, int code, int& type, int& maximum, int& current) override;
    bool sendRaw(int display, const BYTE* bytes, int length) override;
    bool receiveRaw(int display, BYTE* buffer, int* length) override;
    bool setDelay(int display, int milliseconds) override;

    // IDdcEnum
    bool enumerate(int unused) override;

    // IDdcSupport
    bool isDdcSupported(int display) override;
    bool knownVcp(int display, int code, int& type, int& maximum, int& current) override;
    bool requestLook(int display, std::shared_ptr<WorkOperation>* look) override;
    void keepForMonitor(int display, int code, int value) override;
    bool isBeingEnumerated(int display) override;
    bool setVcpCheckedOnceKnown(int display, int code, int value, std::shared_ptr<WorkOperation>* token) override;
    // True with `supported` once the display's DDC/CI has been decided; false while it never has
    // been (an unknown display, or one whose first check is still under way).
    bool getDdcSupport(int display, bool& supported);

    // The display's channel; when it has none and `create`, a new one is made and kept.
    std::shared_ptr<IDdcChannel> getChannel(int display, bool create);
    // The display ids that have a channel, speaking DDC/CI or not.
    std::list<int> channelDisplays();
    // The cache's entry of a code (read or only written); false when it has none.
    bool cachedVcp(int display, int code, VCPInfo& entry) const;
    // The value snapshotVcp() kept for the display; false when it kept none.
    bool snapshotOf(int display, int& value);
    // The cache's answer to a read: takes the result when it is the newest and publishes
    // "vcp<code>" when the value changed. A read that contradicts a write the monitor took a
    // moment ago is held back, and the monitor read once more when its answer counts.
    void updateAndPublish(int display, int code, int type, int maximum, int current, int sequence);
    // The cache holds another value of the read's display and code than was read: one written
    // or read after it.
    bool outdatedByTheCache(const DdcReadResult& read);
    void publishVcp(int display, int code, int type, int maximum, int current);

    // Whether the display's enumeration has not ended yet: its writes are kept meanwhile. A
    // display the display SDK serves beside the others may still be read after the plug-in runs.
    bool isEnumerating(int display) const;

protected:
    IDisplay* displays() const noexcept { return m_displays; }
    VCPCache& cache() noexcept { return m_cache; }
    // The common entry test of the value operations: running, the display resolved, a channel
    // that speaks DDC/CI.
    bool admits(int& display);
    // Whether the value operations are taken at all: from the start of the first enumeration
    // until the product stops.
    bool operates();
    // A display that speaks DDC/CI and is not being enumerated; one found without DDC/CI is
    // looked at again when its back-off allows.
    bool isReady(int display);
    // From now on the writes of the record's monitor are kept until its enumeration ends.
    void holdForEnumeration(const DisplayInfo& record);
    // Takes a check's answer for the display; a change of an answer decided before for the same
    // monitor is published as "DdcSupportChanged". On the DDC thread.
    void decideDdcSupport(const DisplayInfo& record, bool supported);
    // Forgets the answers of displays that are no longer among the records.
    void forgetDdcSupportBut(const std::list<DisplayInfo>& records);

private:
    // 0 becomes the current display.
    int resolve(int display);
    // Replaces 0 by the current display in the caller's list.
    void resolveAll(std::list<int>& displays);
    // Whether the DDC thread takes jobs: checked before a write touches the cache.
    bool ddcThreadRuns();
    // The identity under which a monitor's writes are kept: the displays plug-in's uid of the
    // display, or its id when it has none; the uid of a monitor without an EDID, made of its
    // display id, is not its own.
    DdcMonitorIdentity identityOf(const DisplayInfo& record);
    DdcMonitorIdentity identityOf(int display);
    // The monitor's writes are held for `reason` from now; writes of a monitor that left the
    // display meanwhile are refused when it is gone (refuseGone).
    void holdWrites(const DdcMonitorIdentity& monitor, int display, DdcHold reason);
    // The displays not among `active` left the desktop.
    void departAllBut(const std::set<int>& active);
    // On the DDC thread: the writes of the monitors that are gone (left without an identity of
    // their own, or away kAwayBoundMs) are refused, and the next monitor away is waited for.
    void refuseGone();
    // Has refuseGone run on the DDC thread.
    void postRefuseGone();
    // setVcp(); with `checkOnceKnown`, a value its caller could check only for its form while
    // the display was being enumerated, which is checked here when the enumeration has ended.
    bool writeOrKeep(int display, int code, int value, std::shared_ptr<WorkOperation>* token, bool checkOnceKnown);
    // A write as kept for later, before it reaches the cache.
    DdcKeptWrite keptOf(int display, int code, int value) const;
    // Keeps a write to a display that cannot take it now (being enumerated); false when nothing
    // holds its writes.
    bool keepForLater(int display, int code, int value);
    // Sends a kept write now; the cache and the listeners get it unless the cache already holds
    // it. On the DDC thread.
    void sendKept(int display, int code, const DdcKeptWrite& kept);
    // Whether the display's capabilities take the value of the code (the value rule), as far as
    // the plug-in knows the monitor's range, without asking the monitor: for a write kept while
    // they were not known.
    ValueCheck checkKept(int display, int code, int value);
    // The monitor cannot take a kept write: whoever shows it is told (unless it is a copy the
    // ramp took), with `reason` when one is given and the monitor named `monitor` (by default the
    // one the display shows now), and gets what the monitor's enumeration read since, else the
    // value before it.
    void refuseKept(int display, int code, const DdcKeptWrite& kept, const std::wstring& reason = {},
                    const std::optional<std::wstring>& monitor = std::nullopt);
    // Posts on the DDC thread through the product's dispatcher.
    bool postOnDdcThread(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token, int mode);
    // The monitor answered a listed code as one it does not have: listeners hear that its value
    // is not known. On the DDC thread.
    void onUnsupportedAnswer(int display, int code);
    // The monitor answered with a value above the maximum it sent: the cache and, when `publish`,
    // the listeners have the value as unknown, with the maximum a control of it goes up to.
    void onValueAboveMaximum(int display, int code, bool publish);
    // What a control of the code goes up to when the monitor has not told: the maximum it told
    // last, else the highest of the values its capabilities list, else kAssumedMaximum.
    int maximumToShow(int display, int code);
    // A value of one code that listeners are to hear of once its write is on its way.
    struct VcpNews {
        int display;
        int type;
        int maximum;
        int current;
    };

    // Writes the value to the cache under a new sequence number (`changed`: whether the cache
    // changed) and returns the request a write job carries for the display. `before`, when
    // given, stands for what the cache held before. `sentAgain`: the value asked last, sent once
    // more.
    DdcWriteRequest writeToCache(int display, int code, int value, bool& changed,
                                 const std::optional<VCPInfo>* before = nullptr, bool sentAgain = false);
    // The news of a value written to the cache, with the range as far as known.
    VcpNews newsOf(int display, int code, int value);
    // Writes the value to the cache, posts its write job and publishes the news: setVcp() for a
    // display that can take it. `before`, when given, stands for what the cache held before.
    bool writeNow(int display, int code, int value, std::shared_ptr<WorkOperation>* token,
                  const std::optional<VCPInfo>* before);
    // Posts the write job of the requests first and then publishes the news, so that a read a
    // listener asks for on it queues behind the write. A refusal that came before the news is
    // handled after it. False, with the cache put back and nothing published, when the job
    // could not be posted.
    bool postAndAnnounce(int code, std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token,
                         const std::list<DdcWriteRequest>& requests, const std::vector<VcpNews>& news);
    // What write jobs call for a refused write: handled at once once its news is out, else left
    // to postAndAnnounce().
    DdcWriteRefused refusalHandler();
    // The monitor refused a write: the cache and the listeners get the value read again, or the
    // one the cache held before, or hear that it is not known. On the DDC thread.
    void onWriteRefused(int code, const DdcWriteRequest& request);
    // Puts `truth` (null: nothing known) in place of the request's value unless a newer request
    // replaced it, and publishes it (or that nothing is known) when the value changed.
    void takeBack(int code, const DdcWriteRequest& request, const VCPInfo* truth);
    // Queries the code and answers true only for a value read from the monitor: a value that
    // was never read has no range to step in.
    bool knownValue(int display, int code, int& type, int& maximum, int& current);
    // The read job's answer: taken by the cache when the monitor answered.
    void onRead(int sequence, const WorkResult& result);
    // The batch read's answers.
    void onBatchRead(int sequence, const WorkResult& result);
    // Steps each listed display (0 replaced in the list) that has a channel and a value read
    // from the monitor to what `wanted` (type, maximum, current) gives, and posts one batch of
    // the values that changed.
    void stepEach(int code, std::list<int>& displays, const std::function<int(int, int, int)>& wanted);
    // One step of stepVcp()/stepVcpScaled(): writes the new value, adds its news when the cache
    // changed and adds it to the batch when it differs.
    void stepTo(int display, int code, int type, int maximum, int current, int wanted,
                std::list<DdcWriteRequest>& batch, std::vector<VcpNews>& news);
    // Posts a batch write of the code, even an empty one, then publishes the news.
    bool postBatchWrite(int code, std::list<DdcWriteRequest> batch, const std::vector<VcpNews>& news);
    // Whether an enumeration is queued or still waiting for its start; under m_enumerationLock.
    bool enumerationPendingLocked();
    // The displays changed: displays that came or moved are enumerated after the settling time,
    // those that went are forgotten, the others stay ready. On the thread of the event.
    void onDisplaysChanged(const DispConfigChangedEventArgs& change);
    // Enumerates the displays still waiting for it; on the DDC thread.
    void enumerateWaiting();
    // The enumeration's read `next` of the codes through `channel`, then a job for the one after;
    // the last makes the display ready.
    void readStepwise(int display, std::shared_ptr<IDdcChannel> channel, std::vector<int> codes, size_t next);
    // The display is ready: it takes the writes kept for its monitor. Writes it cannot take (it
    // has no DDC/CI after all, or its capabilities do not take them) are refused.
    void finishEnumeration(int display);
    // A look at a display found without DDC/CI, when its back-off allows; any thread. True when
    // one was posted; `token` then follows it.
    bool considerLook(int display, std::shared_ptr<WorkOperation>* token = nullptr);
    // On the DDC thread: enumerates the display again when its monitor now shows DDC/CI; else
    // the copies kept for it during the look go.
    void lookAgain(int display);
    // Reads the code back once no write of it has come for kReadBackAfterMs.
    void scheduleReadBack(int display, int code);
    // Posts a read of the code on the DDC thread whose result goes to `callback`.
    bool postRead(int display, int code, std::shared_ptr<WorkOperation>* token, int mode, DdcJobCallback callback);
    // A read-back's answer: when the monitor holds another value than the one last asked for and
    // no read since that write returned it, that value is sent once more; else, and after that
    // one more time, the answer goes to the cache as any read's does (updateAndPublish()).
    void onReadBack(int sequence, const WorkResult& result);
    // Reads the code back again kOnItsWayReadAfterMs from now, in place of its read-back still to
    // come, when a read-back found the monitor where it may be passing on its way.
    void readBackAgain(int display, int code);
    // Reads the code `delayMs` from now, when a read that contradicts the write just sent is taken
    // for the monitor's value, in place of such a read already waiting.
    void readOnceBelieved(int display, int code, ULONGLONG delayMs);
    // Reads the code kOnItsWayReadAfterMs from now, when a read found the monitor on its way to
    // the value sent, in place of such a read already waiting.
    void readOnItsWay(int display, int code);
    // Reads the code `delayMs` from now, if the display admits it then, in place of the read
    // scheduled under `key` that has not gone yet; its answer goes to `callback`.
    void readLater(uint64_t key, DWORD delayMs, int display, int code, DdcJobCallback callback);
    // Writes the value once more, as the read-back after it will know.
    void sendOnceMore(int display, int code, int value);
    // The display's monitor is busy after a write of `code`: its writes are held, and it is asked
    // whether it answers again every kBusyAskEveryMs.
    void watchBusyMonitor(int display, int code);
    // Schedules the next question to the busy monitor; `channel`: the channel it was busy on.
    void scheduleBusyQuestion(int display, int code, std::shared_ptr<IDdcChannel> channel);
    // On the DDC thread: the monitor gives a definite answer, and takes its held writes; or it is
    // given up, and they are refused; or it is asked again later. One that left the desktop is
    // left to its enumeration once it is back.
    void askBusyMonitor(int display, int code, std::shared_ptr<IDdcChannel> channel);
    // Tells the listeners that the monitor did not take the request's value, why when `reason` is
    // given, and which monitor: `monitor` (empty when its name is not known), by default the one
    // the display shows now.
    void tellRefused(int code, const DdcWriteRequest& request, const std::wstring& reason = {},
                     const std::optional<std::wstring>& monitor = std::nullopt);
    // How a person knows the display's monitor: its EDID name; empty when not known.
    std::wstring monitorNameOf(int display);
    void closeChannels();
    // The display's channel when the caller may use it: the DDC thread of a running plug-in,
    // a channel that speaks DDC/CI and a monitor that is not busy; else null.
    std::shared_ptr<IDdcChannel> channelOnDdcThread(int display);

    VCPCache m_cache;                     // the last known value of every code of every display
    VMKThread* m_thread = nullptr;        // the DDC thread; owned, null until init()
    LockedMap<int, std::shared_ptr<IDdcChannel>> m_channels; // display id -> its channel
    // Whether the running enumeration of every display has displays after the current one. DDC
    // thread only.
    bool m_othersToEnumerate = false;
    // The displays whose trial on the display SDK waits for the others, with their channels.
    // DDC thread only.
    std::vector<std::pair<DisplayInfo, std::shared_ptr<IDdcChannel>>> m_deferredTrials;
    LockedMap<int, std::wstring> m_apiNames; // display id -> name of the back end that serves it
    IDisplay* m_displays = nullptr;       // the displays plug-in; not owned
    LockedMap<int, int> m_snapshot;       // display id -> value kept by snapshotVcp()
    // What a check decided of a display: of which monitor (its identity) and whether it speaks DDC/CI.
    struct DdcSupportAnswer {
        std::wstring identity;
        bool ownIdentity = true; // see DdcMonitorIdentity
        bool supported = false;
        std::wstring name;       // see DdcMonitorIdentity
    };
    LockedMap<int, DdcSupportAnswer> m_ddcSupport; // display id -> its answer, once decided
    std::shared_ptr<DdcEventGate> m_gate; // events from threads nobody waits for
    // The newest value of each display and code on its way to the monitor; shared with the jobs.
    std::shared_ptr<DdcPendingWrites> m_pendingWrites = std::make_shared<DdcPendingWrites>();
    // The writes the monitors cannot take now; shared with the jobs.
    std::shared_ptr<DdcWriteKeeper> m_keeper = std::make_shared<DdcWriteKeeper>();
    MapLock m_readBackLock;               // guards m_readBacks
    // The latest read of each display, code and queue that refresh() posted, while it may still
    // wait in the DDC thread's queue: a read-back asked again before it ran replaces it.
    std::map<std::tuple<int, int, int>, std::weak_ptr<WorkOperation>> m_readBacks;
    DdcAskedValues m_asked;               // the value last asked for of each display and code
    DdcDisplayStates m_states;            // when displays without DDC/CI are looked at
    std::shared_ptr<DdcTimers> m_timers;  // the delayed enumerations and read-backs
    MapLock m_enumerationLock;            // guards the two fields below
    std::shared_ptr<DdcEnumerateJob> m_pendingEnumeration;   // the last enumeration posted
    std::shared_ptr<WorkOperation> m_pendingEnumerationToken; // and its operation
};

} // namespace VMK
