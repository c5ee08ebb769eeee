/*
 * Turns the bytes of the application tuning file into records: each offset that RecordOffsets
 * yields is read as three 32-bit fields followed by three fixed-width text fields. Records are
 * cleared first, so a rejected file leaves none.
 */
#include "AppTuningFile.h"

#include "RecordFile.h"
#include "RecordText.h"

namespace VMK {
namespace {

// Each text field takes 600 bytes, so the key starts at 612 and the name at 1212, ending at 1812,
// the record size.
constexpr size_t kActionOffset = 12;
constexpr size_t kKeyOffset = kActionOffset + 2 * kAppTuningTextLength;
constexpr size_t kNameOffset = kKeyOffset + 2 * kAppTuningTextLength;

} // namespace

bool ParseAppTuningFile(const std::vector<uint8_t>& bytes, std::vector<AppTuningRecord>& records)
{
    records.clear();
    std::vector<size_t> offsets;
    if (!RecordOffsets(bytes, kAppTuningRecordSize, offsets))
        return false;
    for (const size_t offset : offsets) {
        const uint8_t* at = bytes.data() + offset;
        AppTuningRecord record;
        record.size = kAppTuningRecordSize;
        record.id = ReadInt32(at + 4);
        record.nopoll = ReadInt32(at + 8);
        SetRecordText(record.action, ReadTextField(at + kActionOffset, kAppTuningTextLength));
        SetRecordText(record.key, ReadTextField(at + kKeyOffset, kAppTuningTextLength));
        SetRecordText(record.name, ReadTextField(at + kNameOffset, kAppTuningTextLength));
        records.push_back(record);
    }
    return true;
}

} // namespace VMK
