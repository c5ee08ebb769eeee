#pragma once
// What the test's process has cost so far, for tests that a large input costs what a small one
// does: both only grow, so a test compares what they grew by across one piece of work.
#include <cstdint>

namespace test {

// The most memory the process has held at once, in bytes.
uint64_t peakMemoryHeld();
// The bytes the process's read calls have read so far, from files and everything else.
uint64_t bytesRead();

} // namespace test
