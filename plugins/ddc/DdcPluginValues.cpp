// The DDC/CI plug-in's single-display value operations (IDdc).
#include "DdcPlugin.h"

#include "DdcReadJob.h"
#include "DdcResultParse.h"
#include "DdcSyncWaitJob.h"
#include "DdcWriteJob.h"
#include "DdcWriteRefusedEventArgs.h"
#include "VcpEventArgs.h"

#include <IDisplay.h>
#include <IExecute.h>
#include <IProduct.h>
#include <MemberFuncJob_T2.h>
#include <VMKThread.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace VMK {

bool DdcPlugin::setVcp(int display, int code, int value, std::shared_ptr<WorkOperation>* token)
{
    return writeOrKeep(display, code, value, token, false);
}

bool DdcPlugin::setVcpCheckedOnceKnown(int display, int code, int value, std::shared_ptr<WorkOperation>* token)
{
    return writeOrKeep(display, code, value, token, true);
}

bool DdcPlugin::writeOrKeep(int display, int code, int value, std::shared_ptr<WorkOperation>* token,
                            bool checkOnceKnown)
{
    if (!operates() || !ddcThreadRuns())
        return false;
    display = resolve(display);
    // A display that cannot take it now (being enumerated) gets the newest value of each code
    // once it can, checked then.
    if (!isReady(display))
        return keepForLater(display, code, value);
    if (checkOnceKnown) {
        // The caller checked it while the display was being enumerated, which has ended since:
        // what its capabilities take decides now, as for the writes held until then.
        const ValueCheck check = checkKept(display, code, value);
        if (!check.accepted) {
            refuseKept(display, code, keptOf(display, code, value), check.reason);
            return false;
        }
    }
    return writeNow(display, code, value, token, nullptr);
}

bool DdcPlugin::writeNow(int display, int code, int value, std::shared_ptr<WorkOperation>* token,
                         const std::optional<VCPInfo>* before)
{
    bool changed = false;
    const DdcWriteRequest request = writeToCache(display, code, value, changed, before);
    std::vector<VcpNews> news;
    if (changed || code == kRestoreFactoryDefaultsCode)
        news.push_back(newsOf(display, code, value));
    auto job = std::make_shared<DdcWriteJob>(static_cast<IMccs*>(this), code, request, refusalHandler(),
                                             m_pendingWrites, m_keeper);
    return postAndAnnounce(code, job, token, {request}, news);
}

DdcPlugin::VcpNews DdcPlugin::newsOf(int display, int code, int value)
{
    int type = 0, maximum = 0, current = value;
    m_cache.lookup(display, code, type, maximum, current);
    // A code never read, or whose value the monitor could not tell, still has a range.
    if (maximum <= 0)
        maximum = maximumToShow(display, code);
    return VcpNews{display, type, maximum, current};
}

bool DdcPlugin::setVcpSync(int display, int code, int value)
{
    std::shared_ptr<WorkOperation> token;
    if (!setVcp(display, code, value, &token))
        return false;
    // Kept for a monitor that cannot take it now, which gets it once it can.
    if (!token)
        return true;
    bool written = false;
    return parseDdcResult(token->wait(-1), written) && written;
}

bool DdcPlugin::getVcp(int display, int code, int& type, int& maximum, int& current,
                       std::shared_ptr<WorkOperation>* token, int mode)
{
    if (!admits(display))
        return false;
    // From another thread the answer is what was known when the call came: looked up after the
    // post, it was the read's own result whenever the DDC thread ran it before this thread went
    // on. On the DDC thread the read runs within the post, and the answer is what it read.
    const bool readWithinThePost = isDdcThread(display);
    int knownType = 0, knownMaximum = 0, knownCurrent = 0;
    m_cache.lookup(display, code, knownType, knownMaximum, knownCurrent);
    if (!postRead(display, code, token, mode, [this](int read, const WorkResult& result) { onRead(read, result); }))
        return false;
    if (readWithinThePost)
        m_cache.lookup(display, code, knownType, knownMaximum, knownCurrent);
    type = knownType;
    maximum = knownMaximum;
    current = knownCurrent;
    return true;
}

bool DdcPlugin::postRead(int display, int code, std::shared_ptr<WorkOperation>* token, int mode,
                         DdcJobCallback callback)
{
    const int sequence = m_pendingWrites->numberRead();
    auto job = std::make_shared<DdcReadJob>(static_cast<IMccs*>(this), display, std::move(callback), sequence, code);
    return postOnDdcThread(job, token, mode);
}

bool DdcPlugin::getVcp(int display, int code, int& type, int& maximum, int& current,
                       std::shared_ptr<WorkOperation>* token)
{
    return getVcp(display, code, type, maximum, current, token, IVMKThread::kPostPriority);
}

bool DdcPlugin::getVcpSync(int display, int code, int& type, int& maximum, int& current)
{
    if (!admits(display))
        return false;
    std::shared_ptr<WorkOperation> token;
    int queuedType = 0, queuedMaximum = 0, queuedCurrent = 0;
    // Without a DDC thread nothing is posted and there is nothing to wait for.
    if (!getVcp(display, code, queuedType, queuedMaximum, queuedCurrent, &token, IVMKThread::kPostPriority) || !token)
        return false;
    DdcReadResult read;
    if (!parseDdcResult(token->wait(-1), read) || !read.answered)
        return false;
    if (m_cache.isEnabled()) {
        type = maximum = current = 0;
        return m_cache.lookup(display, code, type, maximum, current);
    }
    type = read.type;
    maximum = read.maximum;
    current = read.current;
    return false;
}

bool DdcPlugin::queryVcp(int display, int code, int& type, int& maximum, int& current)
{
    if (!admits(display))
        return false;
    if (m_cache.lookup(display, code, type, maximum, current))
        return true;
    std::list<int> values;
    if (!getVcpValues(display, code, values))
        return false;
    std::shared_ptr<WorkOperation> token;
    return getVcp(display, code, type, maximum, current, &token, IVMKThread::kPostPriority);
}

bool DdcPlugin::getVcpValues(int display, int code, std::list<int>& values)
{
    if (!admits(display))
        return false;
    std::shared_ptr<IDdcChannel> channel = getChannel(display, false);
    return channel && channel->getVcpValues(code, &values);
}

bool DdcPlugin::hasVcpValue(int display, int code, int value)
{
    std::list<int> values;
    return getVcpValues(display, code, values) && std::find(values.begin(), values.end(), value) != values.end();
}

bool DdcPlugin::refresh(int display, std::list<int>& codes, int mode)
{
    if (!admits(display))
        return false;
    // A page asks for read-backs faster than a monitor answers (a slider moved with the keys): a
    // read still waiting in the queue would read what is about to be written over, so the newest
    // read-back of each display and code replaces it, and only that one reaches the monitor.
    std::vector<std::shared_ptr<WorkOperation>> tokens;
    for (const int code : codes) {
        const auto key = std::make_tuple(display, code, mode);
        {
            MapLock::Guard guard(m_readBackLock);
            const auto queued = m_readBacks.find(key);
            if (queued != m_readBacks.end()) {
                const std::shared_ptr<WorkOperation> read = queued->second.lock();
                if (read && read->getState() == IWorkToken::kStateQueued)
                    read->cancel();
            }
        }
        std::shared_ptr<WorkOperation> token;
        int type = 0, maximum = 0, current = 0;
        if (getVcp(display, code, type, maximum, current, &token, mode) && token) {
            MapLock::Guard guard(m_readBackLock);
            m_readBacks[key] = token;
            tokens.push_back(std::move(token));
        }
    }
    if (tokens.empty())
        return true;
    // The waiting thread outlives nothing it uses but the gate, under which it also asks the
    // cache: the plug-in closes the gate before it goes.
    std::shared_ptr<DdcEventGate> gate = m_gate;
    std::shared_ptr<IVMKJob> wait =
        std::make_shared<DdcSyncWaitJob>(std::move(tokens), [this, gate](int, const WorkResult& result) {
            DdcReadResult read;
            if (!parseDdcResult(result, read) || !read.answered)
                return;
            VcpEventArgs args(VcpEventArgs::kSyncKey, read.display, read.code, read.type, read.maximum, read.current);
            gate->fireDataEvent(kDdcPluginId, &args, [this, &read] { return !outdatedByTheCache(read); });
        });
    auto* dispatcher = dynamic_cast<IExecute*>(product());
    if (dispatcher == nullptr || !dispatcher->runDetached(&wait))
        DebugPrint(L"DdcPlugin: the refresh of display 0x%x cannot report its values\n", display);
    return true;
}

bool DdcPlugin::refresh(int display, std::list<int>& codes)
{
    return refresh(display, codes, IVMKThread::kPostPriority);
}

bool DdcPlugin::reset(int display, std::list<int>& codes)
{
    if (!admits(display))
        return false;
    if (codes.empty()) {
        std::shared_ptr<WorkOperation> token;
        setVcp(display, kRestoreFactoryDefaultsCode, 1, &token);
        return true;
    }
    bool everyCode = true;
    for (const int code : codes) {
        int value = 0;
        if (!getResetValue(display, code, value)) {
            everyCode = false;
            continue;
        }
        std::shared_ptr<WorkOperation> token;
        setVcp(display, code, value, &token);
    }
    return everyCode;
}

void DdcPlugin::post(int, std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token, int mode)
{
    if (operates())
        postOnDdcThread(std::move(job), token, mode);
}

void DdcPlugin::post(int display, std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token)
{
    post(display, std::move(job), token, IVMKThread::kPostPriority);
}

bool DdcPlugin::isDdcThread(int)
{
    return operates() && m_thread != nullptr && m_thread->isCurrentThread();
}

bool DdcPlugin::reserved()
{
    return false;
}

void DdcPlugin::snapshotVcp(int code)
{
    m_snapshot.clear();
    std::list<DisplayInfo> records;
    if (m_displays == nullptr || !m_displays->getActiveDisplayInfos(records))
        return;
    for (const DisplayInfo& record : records) {
        int type = 0, maximum = 0, current = 0;
        if (queryVcp(record.displayId, code, type, maximum, current))
            m_snapshot.set(record.displayId, current);
    }
}

void DdcPlugin::clearSnapshot()
{
    m_snapshot.clear();
}

bool DdcPlugin::snapshotOf(int display, int& value)
{
    return m_snapshot.get(display, value);
}

bool DdcPlugin::getDdcApiName(int display, std::wstring& name)
{
    return m_apiNames.get(resolve(display), name);
}

bool DdcPlugin::getCapabilityModel(int display, std::wstring& model)
{
    if (!admits(display))
        return false;
    std::shared_ptr<IDdcChannel> channel = getChannel(display, false);
    if (!channel)
        return false;
    channel->getCapabilityModel(model);
    return true;
}

bool DdcPlugin::outdatedByTheCache(const DdcReadResult& read)
{
    // A value written after the read was asked for (a slider still moving) is newer than what
    // was read: the cache holds it, and the read's value would show an older one over it.
    VCPInfo held;
    return m_cache.find(read.display, read.code, held) && held.current != read.current;
}

void DdcPlugin::updateAndPublish(int display, int code, int type, int maximum, int current, int sequence)
{
    // The answer is from before a write still on its way: shown, it would undo that write on the
    // page until the write's own read-back.
    if (m_pendingWrites->readBeforeWriteOnItsWay(display, code, sequence))
        return;
    ULONGLONG believedFrom = 0;
    const ULONGLONG now = GetTickCount64();
    if (m_asked.contradictsFreshWrite(display, code, current, sequence, now, believedFrom)) {
        // A slow or fading panel answers its old value for a while after a write: what is shown
        // stays until a later read agrees, or the monitor is read once more when its answer counts.
        DebugPrint(L"DdcPlugin: display 0x%x answers VCP 0x%02X = %d just after a write; it is not shown yet\n", display,
                   code, current);
        readOnceBelieved(display, code, believedFrom - now);
        return;
    }
    if (m_asked.onItsWay(display, code, current, sequence, now)) {
        // A backlight that glides answers the values on its way to the one sent: what is shown
        // stays until it arrives, or until a second read finds it standing elsewhere.
        DebugPrint(L"DdcPlugin: display 0x%x answers VCP 0x%02X = %d on its way after a write; it is read again\n",
                   display, code, current);
        readOnItsWay(display, code);
        return;
    }
    m_asked.read(display, code, current, sequence);
    if (m_cache.update(display, code, type, maximum, current, sequence) != VCPCache::kUnchanged)
        publishVcp(display, code, type, maximum, current);
}

void DdcPlugin::publishVcp(int display, int code, int type, int maximum, int current)
{
    VcpEventArgs args(VcpEventArgs::keyOf(code), display, code, type, maximum, current);
    m_gate->fireDataEvent(kDdcPluginId, &args);
}

DdcWriteRequest DdcPlugin::writeToCache(int display, int code, int value, bool& changed,
                                        const std::optional<VCPInfo>* before, bool sentAgain)
{
    DdcWriteRequest request;
    request.display = display;
    request.value = value;
    VCPInfo cached;
    if (before != nullptr)
        request.before = *before;
    else if (m_cache.find(display, code, cached))
        request.before = cached;
    m_pendingWrites->carryNumbered(code, request);
    request.announcement = std::make_shared<DdcWriteAnnouncement>();
    changed = m_cache.write(display, code, value, request.sequence);
    m_asked.asked(display, code, value, request.sequence,
                  request.before ? std::optional<int>(request.before->current) : std::nullopt, sentAgain);
    return request;
}

bool DdcPlugin::postAndAnnounce(int code, std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token,
                                const std::list<DdcWriteRequest>& requests, const std::vector<VcpNews>& news)
{
    if (!postOnDdcThread(std::move(job), token, IVMKThread::kPostPriority)) {
        // Nobody heard of the values yet: the cache quietly takes back what it was told.
        for (const DdcWriteRequest& request : requests) {
            m_pendingWrites->settle(code, request);
            if (request.sequence != 0)
                m_cache.restore(request.display, code, request.sequence, request.before ? &*request.before : nullptr);
        }
        return false;
    }
    for (const VcpNews& item : news)
        publishVcp(item.display, code, item.type, item.maximum, item.current);
    for (const DdcWriteRequest& request : requests) {
        if (!request.announcement || request.announcement->announce())
            continue;
        // Refused before the news went out: handled now, behind it, on the DDC thread.
        std::shared_ptr<IVMKJob> refusal = std::make_shared<MemberFuncJob_T2<DdcPlugin, int, const DdcWriteRequest&>>(
            0, &DdcPlugin::onWriteRefused, this, code, request);
        if (!postOnDdcThread(std::move(refusal), nullptr, IVMKThread::kPostPriority))
            DebugPrint(L"DdcPlugin: the refused VCP 0x%02X of display 0x%x stays in the cache\n", code,
                       request.display);
    }
    return true;
}

DdcWriteRefused DdcPlugin::refusalHandler()
{
    return [this](int code, const DdcWriteRequest& request) {
        if (!request.announcement || request.announcement->refuseAfterAnnouncement())
            onWriteRefused(code, request);
    };
}

void DdcPlugin::tellRefused(int code, const DdcWriteRequest& request, const std::wstring& reason,
                            const std::optional<std::wstring>& monitor)
{
    DebugPrint(L"DdcPlugin: display 0x%x did not take VCP 0x%02X = %d %ls\n", request.display, code, request.value,
               reason.c_str());
    // Whoever shows the value tells the person that the monitor did not take it, and which
    // monitor: one gone for good is no active display any more.
    DdcWriteRefusedEventArgs refused(request.display, code, request.value,
                                     monitor ? *monitor : monitorNameOf(request.display), reason);
    m_gate->fireDataEvent(kDdcPluginId, &refused);
}

std::wstring DdcPlugin::monitorNameOf(int display)
{
    DisplayInfo record;
    if (m_displays == nullptr || !m_displays->getDisplayInfo(static_cast<DWORD>(display), record))
        return {};
    return record.monitorName;
}

void DdcPlugin::onWriteRefused(int code, const DdcWriteRequest& request)
{
    tellRefused(code, request);
    if (request.sequence == 0)
        return;
    // The monitor knows best what it holds now; the value before the write is the fallback.
    VCPInfo truth;
    if (getVcp(request.display, code, truth.type, truth.maximum, truth.current)) {
        truth.flags = VCPInfo::kReadFromMonitor;
        takeBack(code, request, &truth);
    } else {
        takeBack(code, request, request.before ? &*request.before : nullptr);
    }
}

void DdcPlugin::takeBack(int code, const DdcWriteRequest& request, const VCPInfo* truth)
{
    if (request.sequence == 0 || !m_cache.restore(request.display, code, request.sequence, truth))
        return;
    if (truth != nullptr) {
        publishVcp(request.display, code, truth->type, truth->maximum, truth->current);
    } else {
        // Nothing was known before and the monitor does not answer now; a listener left alone
        // would go on showing the value the monitor refused.
        publishVcp(request.display, code, VcpEventArgs::kUnknown, VcpEventArgs::kUnknown, VcpEventArgs::kUnknown);
    }
}

void DdcPlugin::onRead(int sequence, const WorkResult& result)
{
    DdcReadResult read;
    // A monitor that did not answer tells nothing about its value.
    if (parseDdcResult(result, read) && read.answered)
        updateAndPublish(read.display, read.code, read.type, read.maximum, read.current, sequence);
}

} // namespace VMK
