// The binary files of the application store as they are read back: "apptuning.cfg" and the
// action files. A file is taken only when its header adds up to its length with the expected
// record size; nothing is read past its end.
#include <AppActionFile.h>
#include <AppTuningFile.h>
#include <RecordText.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Appends little-endian bytes, low byte first: 1204 (0x4B4) becomes B4 04 00 00.
void put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Writes exactly `units` UTF-16LE units, padding with zeros. Text of `units` or more units fills
// the field with no terminator; 300 units take 600 bytes.
void putText(std::vector<uint8_t>& bytes, const std::wstring& text, size_t units = 300)
{
    for (size_t i = 0; i < units; ++i) {
        const auto unit = i < text.size() ? static_cast<uint16_t>(text[i]) : uint16_t{0};
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
}

// One action record: its 4-byte size, then text and key fields of 600 bytes each, 4 + 600 + 600 =
// 1204.
std::vector<uint8_t> actionRecord(const std::wstring& text, const std::wstring& key)
{
    std::vector<uint8_t> bytes;
    put32(bytes, 1204);
    putText(bytes, text);
    putText(bytes, key);
    return bytes;
}

struct FileCase {
    const char* what;
    uint32_t header, recordSize, count;
    size_t records; // records of 1204 bytes after a 12-byte header
    bool taken;
};

TEST(StoreFilesTest, AnActionFileIsTakenOnlyWhenItsHeaderAddsUp)
{
    // "record size 4" still adds up, 12 + 4 × 602 = 2420 = 12 + 2 × 1204, so only the record size
    // check can refuse it. "header beyond the file" puts 5000 past the 2420 bytes there.
    const FileCase cases[] = {
        {"exact", 12, 1204, 2, 2, true},
        {"count beyond the records", 12, 1204, 3, 2, false},
        {"record size 4 adding up", 12, 4, 602, 2, false},
        {"record size 2000", 12, 2000, 1, 2, false},
        {"header size 0", 0, 1204, 2, 2, false},
        {"header beyond the file", 5000, 1204, 0, 2, false},
        // 12 + 1204 * (2^30 + 1) is 12 + 1204 in 32 bits.
        {"overflowing count", 12, 1204, (1u << 30) + 1, 1, false},
    };
    for (const FileCase& c : cases) {
        std::vector<uint8_t> bytes;
        put32(bytes, c.header);
        put32(bytes, c.recordSize);
        put32(bytes, c.count);
        for (size_t i = 0; i < c.records; ++i) {
            const auto record = actionRecord(L"Racing", L"racer" + std::to_wstring(i) + L".exe");
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        // A fresh list per case, so a refused file is checked to leave it empty.
        std::list<VMK::AppActionRecord> records;
        EXPECT_EQ(VMK::ParseAppActionFile(bytes, records), c.taken) << c.what;
        EXPECT_EQ(records.size(), c.taken ? c.records : 0u) << c.what;
        if (c.taken)
            EXPECT_EQ(VMK::RecordText(records.back().key), L"racer1.exe") << c.what;
    }
}

TEST(StoreFilesTest, ActionRecordsRoundTripAndLongTextsEndInsideTheirField)
{
    std::list<VMK::AppActionRecord> written(2);
    VMK::SetRecordText(written.front().text, L"Night Vision Goggles Mode");
    VMK::SetRecordText(written.front().key, L"c:\\games\\\u00e9t\u00e9\\racer.exe");
    // 400 units cannot fit the 300-unit field; formatting keeps 299 and leaves room for the
    // terminator.
    VMK::SetRecordText(written.back().key, std::wstring(400, L'k'));
    const std::vector<uint8_t> bytes = VMK::FormatAppActionFile(written);
    // 12 + 2 × 1204 = 2420 bytes.
    ASSERT_EQ(bytes.size(), 12u + 2 * 1204);
    // Header 12, record size 0x4B4 (1204), count 2, then the first record's own size field, again
    // 1204.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
              (std::vector<uint8_t>{12, 0, 0, 0, 0xB4, 4, 0, 0, 2, 0, 0, 0, 0xB4, 4, 0, 0}));
    // Byte 16 is the first text unit's low byte; byte 17 is its high byte.
    EXPECT_EQ(bytes[16], 'N');
    EXPECT_EQ(bytes[17], 0) << "UTF-16LE";

    std::list<VMK::AppActionRecord> read;
    ASSERT_TRUE(VMK::ParseAppActionFile(bytes, read));
    EXPECT_EQ(VMK::RecordText(read.front().key), L"c:\\games\\\u00e9t\u00e9\\racer.exe");
    EXPECT_EQ(VMK::RecordText(read.back().key), std::wstring(299, L'k')) << "cut to 299 characters";

    // A field without its terminator ends at 299 units.
    std::vector<uint8_t> unterminated;
    put32(unterminated, 12);
    put32(unterminated, 1204);
    put32(unterminated, 1);
    put32(unterminated, 1204);
    putText(unterminated, std::wstring(300, L'a'));
    putText(unterminated, L"key.exe");
    // `read` still holds two records from the earlier parse; front() being the new record shows
    // parsing replaces the list's contents.
    ASSERT_TRUE(VMK::ParseAppActionFile(unterminated, read));
    EXPECT_EQ(VMK::RecordText(read.front().text), std::wstring(299, L'a'));
    EXPECT_EQ(VMK::RecordText(read.front().key), L"key.exe");
}

// A tuning record: size, id, nopoll, then action, key and name fields, 12 + 3 × 600 = 1812. Ids
// count up from 40.
std::vector<uint8_t> tuningFile(uint32_t recordSize, uint32_t count, const std::vector<std::wstring>& keys)
{
    std::vector<uint8_t> bytes;
    put32(bytes, 12);
    put32(bytes, recordSize);
    put32(bytes, count);
    int id = 40;
    for (const std::wstring& key : keys) {
        put32(bytes, 1812);
        put32(bytes, static_cast<uint32_t>(id++));
        put32(bytes, 1);
        putText(bytes, L"sRGB");
        putText(bytes, key);
        putText(bytes, L"Name of " + key);
    }
    return bytes;
}

TEST(StoreFilesTest, TheInstalledListIsTakenOnlyWhenItsHeaderAddsUp)
{
    std::vector<VMK::AppTuningRecord> records;
    ASSERT_TRUE(VMK::ParseAppTuningFile(tuningFile(1812, 2, {L"a.exe", L"b.exe"}), records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].id, 41);
    EXPECT_EQ(records[1].nopoll, 1);
    EXPECT_EQ(VMK::RecordText(records[1].action), L"sRGB");
    EXPECT_EQ(VMK::RecordText(records[1].key), L"b.exe");
    EXPECT_EQ(VMK::RecordText(records[1].name), L"Name of b.exe");

    EXPECT_FALSE(VMK::ParseAppTuningFile(tuningFile(1812, 3, {L"a.exe", L"b.exe"}), records));
    // 1812 is a multiple of 4, so 1812 × 2^30 wraps to 0 in 32 bits. The header then adds up to
    // one record.
    EXPECT_FALSE(VMK::ParseAppTuningFile(tuningFile(1812, (1u << 30) + 1, {L"a.exe"}), records)) << "overflow";
    // 4 × 906 = 3624 = 2 × 1812, so the length matches but the record size does not.
    EXPECT_FALSE(VMK::ParseAppTuningFile(tuningFile(4, 906, {L"a.exe", L"b.exe"}), records)) << "record size 4";
    // After three refusals the vector that held two records is empty, so a refused parse leaves
    // nothing behind.
    EXPECT_TRUE(records.empty());
    // Three bytes cannot hold the 12-byte header.
    EXPECT_FALSE(VMK::ParseAppTuningFile({12, 0, 0}, records)) << "shorter than a header";
}

} // namespace
