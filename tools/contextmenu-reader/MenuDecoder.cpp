/*
 * Turns a plain context-menu block into one JSON text for inspection. decodeMenu checks the
 * header, then walks the announced number of records from kHeaderSize with readRecord and stops at
 * the first malformed one. It then rebuilds the menu tree from the flat record list by the popups'
 * entry counts, through two lambdas that call each other. Problems are collected as error strings
 * instead of ending the decode, so the output still shows the header, the records read so far and
 * whether the bytes after them are zero. valid ends false when any error was collected.
 */
#include "MenuDecoder.h"

#include <ContextMenuBlockFormat.h>

#include <cstdio>
#include <functional>

namespace reader {
namespace {

using namespace VMK::ContextMenuBlock;

// Little-endian: the byte at `at` is the low one, e.g. bytes 0x34 0x12 give 0x1234.
uint16_t u16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Little-endian like u16; each byte is widened to uint32_t before its shift, so the shift by 24
// stays in unsigned arithmetic.
uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// UTF-16LE bytes as a JSON string (with quotes); non-ASCII code units as \\u escapes.
std::string jsonText(const std::vector<uint8_t>& b, size_t at, size_t bytes)
{
    std::string out = "\"";
    for (size_t i = 0; i + 2 <= bytes; i += 2) {
        const uint16_t unit = u16(b, at + i);
        if (unit == '"' || unit == '\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            char escaped[8];
            // Backslash, u and four hex digits make six characters plus the terminator, which fits
            // the eight-byte buffer.
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
            out += escaped;
        }
    }
    return out + "\"";
}

// Lower-case hex, two digits per byte, for count bytes starting at at.
std::string hex(const std::vector<uint8_t>& b, size_t at, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = at; i < at + count; ++i) {
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    return out;
}

// One record as readRecord parsed it: offset is where it starts in the block, length covers the
// fixed part plus the text, and text already holds the quoted JSON form.
struct Record {
    size_t offset = 0;
    uint16_t kind = 0;
    uint32_t length = 0;
    uint32_t entries = 0;
    uint32_t checked = 0;
    uint32_t textBytes = 0;
    uint32_t command = 0;
    uint32_t tail = 0;
    uint32_t last = 0;
    std::string text; // JSON
};

// Reads the record at `at`; an empty error when it is well formed.
std::string readRecord(const std::vector<uint8_t>& b, size_t at, Record& r)
{
    // b.size() - 1 is the checksum byte's index, so a record must end at or before it.
    const size_t end = b.size() - 1; // the checksum byte is no record's
    if (at + kRecordFixedSize > end)
        return "record at " + std::to_string(at) + " runs into the checksum";
    r.offset = at;
    r.kind = u16(b, at);
    r.length = u32(b, at + 2);
    r.entries = u32(b, at + 6);
    r.checked = u32(b, at + 10);
    r.textBytes = u32(b, at + 14);
    if (r.kind != kPopupKind && r.kind != kItemKind && r.kind != kSeparatorKind)
        return "record at " + std::to_string(at) + " has kind " + std::to_string(r.kind);
    if (r.length < kRecordFixedSize || at + r.length > end)
        return "record at " + std::to_string(at) + " has length " + std::to_string(r.length);
    // The text size in bytes is what length leaves after the fixed part, e.g. length
    // kRecordFixedSize + 10 gives five UTF-16 units.
    const uint32_t text = r.length - kRecordFixedSize;
    // A separator must carry no text yet state T as 2; popups and items must state exactly the
    // text size, and any text must be a whole number of UTF-16 units.
    const uint32_t expectedT = r.kind == kSeparatorKind ? 2 : text;
    if (r.textBytes != expectedT || (r.kind == kSeparatorKind && text != 0) || text % 2 != 0)
        return "record at " + std::to_string(at) + " has T " + std::to_string(r.textBytes);
    // The text starts at offset 20 and is followed by a two-byte zero; command, tail and last
    // follow at 22, 26 and 30 past the text.
    if (u16(b, at + 20 + text) != 0)
        return "record at " + std::to_string(at) + " has no terminator";
    r.text = jsonText(b, at + 20, text);
    r.command = u32(b, at + 22 + text);
    r.tail = u32(b, at + 26 + text);
    r.last = u32(b, at + 30 + text);
    return {};
}

// hex dumps the record's full length from its offset, so the raw bytes can be set against the
// parsed fields.
std::string recordJson(const std::vector<uint8_t>& b, const Record& r)
{
    return "{\"offset\":" + std::to_string(r.offset) + ",\"kind\":" + std::to_string(r.kind) +
           ",\"length\":" + std::to_string(r.length) + ",\"entries\":" + std::to_string(r.entries) +
           ",\"checked\":" + std::to_string(r.checked) + ",\"textBytes\":" + std::to_string(r.textBytes) +
           ",\"text\":" + r.text + ",\"command\":" + std::to_string(r.command) + ",\"tail\":" + std::to_string(r.tail) +
           ",\"last\":" + std::to_string(r.last) + ",\"hex\":\"" + hex(b, r.offset, r.length) + "\"}";
}

} // namespace

// units is only echoed into the JSON; everything else is read from b.
std::string decodeMenu(const std::vector<uint8_t>& b, uint8_t units, bool& valid)
{
    valid = true;
    std::vector<std::string> errors;
    const uint16_t count = u16(b, kCountOffset);
    std::string tag;
    for (size_t i = 0; i < 3; ++i)
        tag += static_cast<char>(b[kTagOffset + i]);
    std::string json = "{\"size\":" + std::to_string(b.size()) + ",\"units\":" + std::to_string(units) +
                       ",\"checksum\":" + std::to_string(b.back()) + ",\"header\":{\"kind\":" +
                       std::to_string(u16(b, 0)) + ",\"window\":" + std::to_string(u32(b, 2)) + ",\"tag\":\"" + tag +
                       "\",\"generation\":" + std::to_string(b[kGenerationOffset]) +
                       ",\"count\":" + std::to_string(count) + "}";
    // A wrong header kind or tag is an error, and because the record loop runs only while errors
    // is empty, no records are read after it.
    if (u16(b, 0) != kHeaderKind || tag != "GMO")
        errors.push_back("not a menu header");

    std::vector<Record> records;
    size_t at = kHeaderSize;
    for (uint16_t i = 0; i < count && errors.empty(); ++i) {
        Record record;
        const std::string error = readRecord(b, at, record);
        if (!error.empty()) {
            errors.push_back(error);
            break;
        }
        records.push_back(record);
        // Records sit back to back: each starts where the previous one's length ends.
        at += record.length;
    }
    // True when every byte from the end of the last record read up to, but not including, the
    // checksum byte is zero; with no such bytes it stays true.
    bool zeroAfter = true;
    for (size_t i = at; i + 1 < b.size(); ++i)
        zeroAfter = zeroAfter && b[i] == 0;

    // The tree: a popup's entries are the records that follow it, nested by their counts.
    size_t next = 0;
    // Declared before entriesOf so the two lambdas can call each other, since a popup's entries
    // may themselves be popups.
    std::function<std::string()> nextEntry;
    // Consumes wanted records from the shared index next; running out adds an error and closes the
    // list early, e.g. a popup counting 3 entries with two records after it gets a two-entry list.
    auto entriesOf = [&](uint32_t wanted) {
        std::string list = "[";
        for (uint32_t i = 0; i < wanted; ++i) {
            if (next >= records.size()) {
                errors.push_back("a popup counts more entries than records follow");
                break;
            }
            list += (i ? "," : "") + nextEntry();
        }
        return list + "]";
    };
    nextEntry = [&]() -> std::string {
        // next moves past the popup before its entries are read, so its children start at the
        // following record.
        const Record& r = records[next++];
        if (r.kind == kPopupKind)
            return "{\"popup\":" + r.text + ",\"entries\":" + entriesOf(r.entries) + "}";
        if (r.kind == kItemKind)
            return "{\"item\":" + r.text + ",\"command\":" + std::to_string(r.command) +
                   ",\"checked\":" + (r.checked ? "true" : "false") + "}";
        // Any other kind is shown as a separator; readRecord has already refused kinds other than
        // the three.
        return "{\"separator\":true}";
    };
    std::string menu = "[";
    // Records left after a top-level entry and its nested ones start further top-level entries, so
    // the whole list is consumed.
    while (next < records.size())
        menu += (menu.size() > 1 ? "," : "") + nextEntry();
    menu += "]";

    json += ",\"recordsEnd\":" + std::to_string(at) + ",\"zeroAfterRecords\":" + (zeroAfter ? "true" : "false");
    json += ",\"records\":[";
    for (size_t i = 0; i < records.size(); ++i)
        json += (i ? "," : "") + recordJson(b, records[i]);
    json += "],\"menu\":" + menu + ",\"errors\":[";
    for (size_t i = 0; i < errors.size(); ++i)
        json += (i ? ",\"" : "\"") + errors[i] + "\"";
    json += "]}";
    // Set after the tree is built, so a popup counting more entries than follow also makes the
    // block invalid.
    valid = errors.empty();
    return json;
}

} // namespace reader
