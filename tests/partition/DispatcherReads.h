#pragma once
// Reads of the snapping engine on the dispatcher's thread, the only one that writes the engine's
// maps, for tests that hold the product or run the whole program.
#include "support/CallJob.h"
#include "support/WaitUntil.h"

#include <DPMsgDispatcher.h>
#include <IExecute.h>
#include <IVMKThread.h>
#include <VMKThread.h>
#include <WindowsMgr.h>
#include <WorkOperation.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace test {

// Runs `read` on the dispatcher's thread and answers its result (a default value, and a
// failure, when the dispatcher does not get to it). The read is waited for as test::waitUntil
// waits: at real clock speed a loaded host may run the dispatcher's thread late.
template <typename Read>
auto onDispatcherThread(VMK::IExecute& execute, Read read)
{
    auto result = std::make_shared<decltype(read())>();
    std::shared_ptr<VMK::IVMKJob> job = std::make_shared<test::CallJob>([result, read] { *result = read(); });
    std::shared_ptr<VMK::WorkOperation> token;
    const auto finished = [&token] { return token->wait(0).status() != VMK::WorkResult::kStatusTimedOut; };
    if (!execute.runOnThread(VMK::DPMsgDispatcher::process().thread(), &job, &token, VMK::IVMKThread::kPostNormal) ||
        !token || !waitUntil(finished, 10000) || token->wait(0).status() != VMK::WorkResult::kStatusDone) {
        ADD_FAILURE() << "the dispatcher did not run the read";
        if (token)
            token->cancel();
    }
    return *result;
}

// The monitor's zones, the whole monitor (zone 0) left out.
inline size_t zoneCountOnDispatcher(VMK::IExecute& execute, int monitor)
{
    return onDispatcherThread(execute, [monitor] {
        return VMK::DPMsgDispatcher::process().windows()->zones().zones(monitor).size() - 1;
    });
}

// The zone parameter of the window's snapped-window record, none without a record.
inline std::optional<INT_PTR> snappedZoneOnDispatcher(VMK::IExecute& execute, HWND window)
{
    return onDispatcherThread(execute, [window]() -> std::optional<INT_PTR> {
        const VMK::SnappedWindowMap& snapped = VMK::DPMsgDispatcher::process().windows()->snapState().snapped;
        const auto record = snapped.find(window);
        if (record == snapped.end())
            return std::nullopt;
        return record->second.zoneParameter;
    });
}

} // namespace test
