/*
 * Converts the in-memory action records of one context to and from the fixed-size record file.
 * RecordOffsets handles the header and length checks, and RecordFileHeader writes the header.
 */
#include "AppActionFile.h"

#include "RecordFile.h"
#include "RecordText.h"

namespace VMK {
namespace {

constexpr size_t kTextOffset = 4;
// The text follows the int32 size at byte 4. The key comes 300 UTF-16 characters later, at byte 4
// + 600 = 604, and its 600 bytes end the 1204-byte record.
constexpr size_t kKeyOffset = kTextOffset + 2 * kAppActionTextLength;

} // namespace

bool ParseAppActionFile(const std::vector<uint8_t>& bytes, std::list<AppActionRecord>& records)
{
    // The records are cleared first, so a failed parse leaves none.
    records.clear();
    std::vector<size_t> offsets;
    if (!RecordOffsets(bytes, kAppActionRecordSize, offsets))
        return false;
    for (const size_t offset : offsets) {
        const uint8_t* at = bytes.data() + offset;
        AppActionRecord record;
        // The size field read from the file is not kept; each record's size stays at its default.
        SetRecordText(record.text, ReadTextField(at + kTextOffset, kAppActionTextLength));
        SetRecordText(record.key, ReadTextField(at + kKeyOffset, kAppActionTextLength));
        records.push_back(record);
    }
    return true;
}

std::vector<uint8_t> FormatAppActionFile(const std::list<AppActionRecord>& records)
{
    // The header counts every record passed in.
    std::vector<uint8_t> bytes = RecordFileHeader(kAppActionRecordSize, static_cast<uint32_t>(records.size()));
    for (const AppActionRecord& record : records) {
        const size_t at = bytes.size();
        // resize zero-fills the new bytes, so any part the writers below do not touch stays zero.
        bytes.resize(at + kAppActionRecordSize);
        // Each record is written with the fixed size 1204, whatever its size member holds.
        WriteInt32(bytes.data() + at, kAppActionRecordSize);
        WriteTextField(bytes.data() + at + kTextOffset, kAppActionTextLength, RecordText(record.text));
        WriteTextField(bytes.data() + at + kKeyOffset, kAppActionTextLength, RecordText(record.key));
    }
    return bytes;
}

} // namespace VMK
