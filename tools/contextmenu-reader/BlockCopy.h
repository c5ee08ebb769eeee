#pragma once
// Copies the published block out of shared memory as a reader must: under the "_locker"
// mutex, following the base section's announcement of a grown block, then removes the
// protection and the scramble and checks the checksum.
#include <cstdint>
#include <string>
#include <vector>

namespace reader {

struct BlockCopy {
    enum class Status { ok, noBlock, lockerTimedOut, notUnprotected, badChecksum, badAnnouncement };
    Status status = Status::noBlock;
    std::vector<uint8_t> bytes;   // the plain block (the grown one when announced)
    uint8_t units = 1;            // the block's size in units
    std::string detail;           // what failed
};

BlockCopy copyBlock(const std::wstring& baseName);

} // namespace reader
