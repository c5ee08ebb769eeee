#pragma once

namespace VMK {

// Takes the next number of the process-wide VCP request counter (1 for the first request of the
// process). Every read and write request takes one before it is queued, so the cache can tell
// which of two values was asked for last. Any thread; the counter wraps after 2^32 requests.
int nextVcpSequence() noexcept;

} // namespace VMK
