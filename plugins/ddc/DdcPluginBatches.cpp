// The DDC/CI plug-in's operations on one code of several displays (IDdc): steps, the same
// value everywhere, reads and resets, each carried out by one batch job.
#include "DdcPlugin.h"

#include "DdcBatchReadJob.h"
#include "DdcBatchWriteJob.h"
#include "DdcResultParse.h"

#include <VMKThread.h>

#include <algorithm>

namespace VMK {

// Returns false only when the plug-in is not operating or has no DDC thread; otherwise true, even
// when no display was stepped. Each result is clamped to the display's own range in stepTo.
bool DdcPlugin::stepVcp(int code, int delta, std::list<int>& displays)
{
    if (!operates() || !ddcThreadRuns())
        return false;
    stepEach(code, displays, [delta](int, int, int current) { return current + delta; });
    return true;
}

bool DdcPlugin::stepVcpScaled(int code, int reference, int delta, std::list<int>& displays)
{
    if (!operates() || !ddcThreadRuns())
        return false;
    int referenceType = 0, referenceMaximum = 0, referenceCurrent = 0;
    // Without a known value on the reference display, or with a span of zero or less (which would
    // divide by zero), this falls back to the same unscaled delta on every display.
    if (!knownValue(reference, code, referenceType, referenceMaximum, referenceCurrent) ||
        referenceMaximum - referenceType <= 0)
        return stepVcp(code, delta, displays);
    // The delta is turned into a share of the reference span. Example: reference 0..100 and delta
    // 10 give 0.1, so a display spanning 0..50 steps by 5. The cast truncates, so a display
    // spanning 0..5 gets 0.5, which becomes 0, and it does not move.
    const double ratio = static_cast<double>(delta) / (referenceMaximum - referenceType);
    stepEach(code, displays, [ratio](int type, int maximum, int current) {
        return current + static_cast<int>((maximum - type) * ratio);
    });
    return true;
}

// Each entry of the caller's list is replaced by its resolved display. Displays that are not ready
// or whose value is unknown are skipped here, not kept for later, and no job is posted when
// nothing needs writing.
void DdcPlugin::stepEach(int code, std::list<int>& displays, const std::function<int(int, int, int)>& wanted)
{
    std::list<DdcWriteRequest> batch;
    std::vector<VcpNews> news;
    for (int& display : displays) {
        display = resolve(display);
        int type = 0, maximum = 0, current = 0;
        if (!isReady(display) || !knownValue(display, code, type, maximum, current))
            continue;
        stepTo(display, code, type, maximum, current, wanted(type, maximum, current), batch, news);
    }
    if (!batch.empty())
        postBatchWrite(code, std::move(batch), news);
}

bool DdcPlugin::stepVcpScaled2(int code, int reference, int delta, std::list<int>& displays)
{
    return stepVcpScaled(code, reference, delta, displays);
}

// Unlike a step, a display that is not ready still gets the value later through keepForLater,
// since the value does not depend on what it holds now.
bool DdcPlugin::setVcpAll(int code, int value, std::list<int>& displays)
{
    if (!operates() || !ddcThreadRuns())
        return false;
    std::list<DdcWriteRequest> batch;
    std::vector<VcpNews> news;
    for (int& display : displays) {
        display = resolve(display);
        if (!isReady(display)) {
            keepForLater(display, code, value);
            continue;
        }
        bool changed = false;
        batch.push_back(writeToCache(display, code, value, changed));
        // The range as far as known; asking the monitor here would queue a read that answers
        // the value before this write.
        if (changed)
            news.push_back(newsOf(display, code, value));
    }
    postBatchWrite(code, std::move(batch), news);
    return true;
}

bool DdcPlugin::getVcpAll(int code, std::list<int>& displays)
{
    if (!operates())
        return false;
    std::list<int> served;
    for (int& display : displays) {
        display = resolve(display);
        if (isReady(display))
            served.push_back(display);
    }
    // The read number is drawn before the post. updateAndPublish uses it to drop answers that
    // predate writes numbered after it.
    const int sequence = m_pendingWrites->numberRead();
    auto job = std::make_shared<DdcBatchReadJob>(
        code, std::move(served), static_cast<IMccs*>(this),
        [this](int read, const WorkResult& result) { onBatchRead(read, result); }, sequence);
    std::shared_ptr<WorkOperation> token;
    // Only operation is checked above, not the DDC thread. A failed post is reported through this
    // return value. The token is local, so the caller cannot wait on the read.
    return postOnDdcThread(job, &token, IVMKThread::kPostPriority);
}

bool DdcPlugin::resetAll(int code, std::list<int>& displays)
{
    if (!operates() || !ddcThreadRuns())
        return false;
    std::list<DdcWriteRequest> batch;
    std::vector<VcpNews> news;
    for (int& display : displays) {
        std::list<int> versions;
        // The version code's values are asked with the display as given, before it is resolved. A
        // display that reports none is left out of the reset.
        if (!getVcpValues(display, kVcpVersionCode, versions))
            continue;
        display = resolve(display);
        if (!isReady(display))
            continue;
        if (code == kRestoreFactoryDefaultsCode) {
            // A momentary action: listeners hear of it, the cache has no value to keep.
            news.push_back(VcpNews{display, 0, 1, 1});
            // This request bypasses writeToCache: it is neither numbered nor entered in the cache.
            DdcWriteRequest request;
            request.display = display;
            request.value = 1;
            batch.push_back(request);
            continue;
        }
        int value = 0;
        // Codes without a reset value are skipped silently. Only the single-display reset reports
        // such a miss through its result.
        if (!getResetValue(display, code, value))
            continue;
        bool changed = false;
        batch.push_back(writeToCache(display, code, value, changed));
        if (changed)
            news.push_back(VcpNews{display, 0, 0, value});
    }
    postBatchWrite(code, std::move(batch), news);
    return true;
}

bool DdcPlugin::knownValue(int display, int code, int& type, int& maximum, int& current)
{
    // Both must succeed. queryVcp may fill the outputs from a fresh read, but the values returned
    // are those the cache holds afterwards for the resolved display.
    return queryVcp(display, code, type, maximum, current) &&
           m_cache.lookup(resolve(display), code, type, maximum, current);
}

void DdcPlugin::stepTo(int display, int code, int type, int maximum, int current, int wanted,
                       std::list<DdcWriteRequest>& batch, std::vector<VcpNews>& news)
{
    // The lower bound is the reported type (0 on the monitor-configuration back end).
    const int value = std::min(std::max(wanted, type), maximum);
    // Already there (the cache holds it, or a write of it is queued): nothing to ask for, and a
    // write numbered now would overtake the queued one.
    if (value == current)
        return;
    bool changed = false;
    // writeToCache numbers the request and records it in the cache. News goes out only when the
    // cached value actually changed.
    batch.push_back(writeToCache(display, code, value, changed));
    if (changed)
        news.push_back(VcpNews{display, type, maximum, value});
}

bool DdcPlugin::postBatchWrite(int code, std::list<DdcWriteRequest> batch, const std::vector<VcpNews>& news)
{
    // The batch is copied into the job and also handed on. If the post fails, postAndAnnounce
    // restores the cache for each request, and it publishes the news only after a successful post.
    auto job = std::make_shared<DdcBatchWriteJob>(code, batch, static_cast<IMccs*>(this), refusalHandler(),
                                                  m_pendingWrites, m_keeper);
    std::shared_ptr<WorkOperation> token;
    return postAndAnnounce(code, job, &token, batch, news);
}

void DdcPlugin::onBatchRead(int sequence, const WorkResult& result)
{
    std::list<DdcReadResult> reads;
    // A result that does not parse drops every answer in it.
    if (!parseDdcResult(result, reads))
        return;
    for (const DdcReadResult& read : reads) {
        updateAndPublish(read.display, read.code, read.type, read.maximum, read.current, sequence);
        // This runs for every parsed answer, even one that updateAndPublish held back as outdated.
        onValueRead(read.display, read.code, read.current);
    }
}

} // namespace VMK
