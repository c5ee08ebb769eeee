#pragma once
// One value a write job carries to a display, with what it needs should the monitor refuse
// it: the sequence number the cache holds the value under, and the cache's entry before.
#include "DdcWriteAnnouncement.h"
#include "VCPInfo.h"

#include <functional>
#include <memory>
#include <optional>

namespace VMK {

struct DdcWriteRequest {
    int display = 0;
    int value = 0;
    // The request's cache sequence number; 0 when the cache was not written.
    int sequence = 0;
    // The cache's entry for the code before this value was written; none when it had none.
    std::optional<VCPInfo> before;
    // Whether the listeners know of the value yet; null when no caller tells them.
    std::shared_ptr<DdcWriteAnnouncement> announcement;
};

// Called on the DDC thread for a write the monitor did not take.
using DdcWriteRefused = std::function<void(int code, const DdcWriteRequest& request)>;

} // namespace VMK
