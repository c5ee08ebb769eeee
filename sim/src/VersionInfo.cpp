/*
 * Builds and reads the binary version-information block of a Windows executable for a given
 * character width: 2 writes UTF-16LE text, any other width the native wchar_t characters. encode
 * turns the version fields and string tables into a tree of Node values, with the fixed record as
 * the root's value, and writeNode lays the tree out. decode and find go the other way: parseNode
 * parses the whole block into the same tree, then fields are read back or a backslash path is
 * walked to one node's value. parseVersion turns dotted text into the packed 64-bit version the
 * fields hold.
 */
#include "sim/VersionInfo.h"

#include "sim/Text.h"

#include <cstring>
#include <cwchar>

namespace sim {
namespace {

constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr size_t kFixedSize = 52; // VS_FIXEDFILEINFO: 13 DWORDs

// One node of the block: a header of three WORDs (length, value length, type: 0 binary,
// 1 text), a key, a value and child nodes, each part aligned to 32 bits from the block start.
struct Node {
    std::wstring key;
    bool text = false;
    std::vector<uint8_t> value; // binary value, or the text's encoded characters with terminator
    size_t valueLength = 0;     // bytes for binary, characters (with terminator) for text
    size_t valueOffset = 0;     // set when parsed
    std::vector<Node> children;
};

// Overwrites two bytes already in the output, low byte first; writeNode uses it to back-patch a
// header whose lengths are known only after everything below it is written.
void putWord(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Appends low byte first, e.g. 0x11223344 as 44 33 22 11.
void putDword(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The top byte is widened before its shift so the result stays in the unsigned range.
uint32_t getDword(const uint8_t* at)
{
    return at[0] | (at[1] << 8) | (at[2] << 16) | (uint32_t(at[3]) << 24);
}

// Pads with zeros to a multiple of four; the block is built in an output that starts at offset 0,
// so this aligns relative to the block start as the format requires.
void align(std::vector<uint8_t>& out)
{
    while (out.size() % 4)
        out.push_back(0);
}

// Text with its terminator, in characters of the given width.
std::vector<uint8_t> encodeText(std::wstring_view text, size_t width)
{
    std::vector<uint8_t> out;
    // The native branch copies size+1 characters so the terminator from c_str comes along, e.g.
    // L"ab" with a 4-byte wchar_t gives 12 bytes.
    if (width == 2) {
        out = toUtf16le(text);
        out.push_back(0);
        out.push_back(0);
    } else {
        std::wstring terminated(text);
        out.resize((terminated.size() + 1) * sizeof(wchar_t));
        std::memcpy(out.data(), terminated.c_str(), out.size());
    }
    return out;
}

// Counts characters with the terminator, as a text node's value length needs: 8 bytes at width 2
// give 4, so "1.0" is stored with length 4.
size_t characterCount(const std::vector<uint8_t>& encoded, size_t width)
{
    return encoded.size() / width;
}

// Reserves the six header bytes, then writes key, padding, value and children, each child aligning
// itself first; only then are length, value length and type patched in. The length spans from the
// header to the end of the last child and leaves out padding a following sibling adds.
void writeNode(std::vector<uint8_t>& out, const Node& node, size_t width)
{
    align(out);
    const size_t start = out.size();
    out.resize(start + 6);
    const std::vector<uint8_t> key = encodeText(node.key, width);
    out.insert(out.end(), key.begin(), key.end());
    align(out);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const Node& child : node.children)
        writeNode(out, child, width);
    putWord(out, start, static_cast<uint16_t>(out.size() - start));
    putWord(out, start + 2, static_cast<uint16_t>(node.valueLength));
    putWord(out, start + 4, node.text ? 1 : 0);
}

// Text nodes count their value length in characters; binary nodes set it to the byte count
// themselves.
Node textNode(const std::wstring& key, const std::wstring& value, size_t width)
{
    Node node{key, true, encodeText(value, width), 0, 0, {}};
    node.valueLength = characterCount(node.value, width);
    return node;
}

// Reads a terminated key at `offset`; returns the offset after its terminator, or 0 when the
// key runs past `end`.
size_t readKey(const uint8_t* block, size_t offset, size_t end, size_t width, std::wstring& key)
{
    key.clear();
    // Steps one character at a time while a whole character still fits before end; a successful
    // return is at least width, so 0 can only mean the key was unterminated.
    for (; offset + width <= end; offset += width) {
        uint32_t unit = 0;
        // Width 2 is assembled little-endian; other widths copy one native wchar_t, so the loop's
        // step must then equal its size.
        if (width == 2) {
            unit = block[offset] | (block[offset + 1] << 8);
        } else {
            wchar_t c;
            std::memcpy(&c, block + offset, sizeof c);
            unit = static_cast<uint32_t>(c);
        }
        if (unit == 0)
            return offset + width;
        key += static_cast<wchar_t>(unit);
    }
    return 0;
}

// Rounds up to a multiple of four: 13 becomes 16, 16 stays 16.
constexpr size_t alignUp(size_t offset)
{
    return (offset + 3) & ~size_t{3};
}

bool parseNode(const uint8_t* block, size_t size, size_t offset, size_t width, Node& node, size_t& nodeLength, int depth)
{
    // The depth limit bounds recursion on deeply nested input, and six bytes must remain before
    // the header can be read.
    if (depth > 8 || offset + 6 > size)
        return false;
    nodeLength = block[offset] | (block[offset + 1] << 8);
    node.valueLength = block[offset + 2] | (block[offset + 3] << 8);
    const uint16_t type = block[offset + 4] | (block[offset + 5] << 8);
    // Any type other than 1 is read as binary.
    node.text = type == 1;
    const size_t end = offset + nodeLength;
    // A length shorter than the header or reaching past the buffer rejects the node; end then
    // bounds the key, value and children.
    if (nodeLength < 6 || end > size)
        return false;
    const size_t afterKey = readKey(block, offset + 6, end, width, node.key);
    if (!afterKey)
        return false;
    size_t cursor = alignUp(afterKey);
    // Text lengths count characters, so a width-2 text of length 4 takes 8 bytes.
    const size_t valueBytes = node.text ? node.valueLength * width : node.valueLength;
    // An empty value is accepted even when the padding after the key already reaches end.
    if (cursor + valueBytes > end && valueBytes)
        return false;
    // The offset is relative to the block start, so find can return it to a caller holding the
    // same block.
    node.valueOffset = cursor;
    node.value.assign(block + cursor, block + cursor + valueBytes);
    cursor = alignUp(cursor + valueBytes);
    // Children follow while at least a header's room remains; each child's declared length,
    // aligned up, moves the cursor to the next sibling.
    while (cursor + 6 <= end) {
        Node child;
        size_t childLength = 0;
        if (!parseNode(block, size, cursor, width, child, childLength, depth + 1))
            return false;
        node.children.push_back(std::move(child));
        cursor = alignUp(cursor + childLength);
    }
    return true;
}

std::wstring decodeText(const std::vector<uint8_t>& value, size_t width)
{
    std::wstring text;
    // The return value is ignored: an unterminated value yields all its characters, a terminated
    // one stops at the terminator.
    readKey(value.data(), 0, value.size(), width, text);
    return text;
}

const Node* child(const Node& node, std::wstring_view key)
{
    // Keys match ignoring case, and the first match wins when keys repeat.
    for (const Node& candidate : node.children) {
        if (equalsNoCase(candidate.key, key))
            return &candidate;
    }
    return nullptr;
}

} // namespace

std::optional<uint64_t> VersionInfo::parseVersion(std::string_view text)
{
    uint64_t result = 0;
    int parts = 0;
    size_t i = 0;
    while (i <= text.size() && parts < 4) {
        size_t j = i;
        uint32_t part = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            part = part * 10 + static_cast<uint32_t>(text[j] - '0');
            // Checked after every digit, so part is at most 65535 before the next multiply and
            // cannot wrap.
            if (part > 0xFFFF)
                return std::nullopt;
            ++j;
        }
        // No digits here: empty text, "1..2" and a trailing dot as in "1." all end here.
        if (j == i)
            return std::nullopt;
        result |= uint64_t{part} << (16 * (3 - parts));
        ++parts;
        if (j == text.size())
            return result;
        if (text[j] != '.')
            return std::nullopt;
        i = j + 1;
    }
    // Reached when a fourth part is followed by a dot, e.g. "1.2.3.4.5" or "1.2.3.4.".
    return std::nullopt;
}

std::vector<uint8_t> VersionInfo::encode(size_t charWidth) const
{
    // The root is binary and its value is the fixed record of 13 little-endian words, each 64-bit
    // version split into its high and low halves.
    Node root{L"VS_VERSION_INFO", false, {}, kFixedSize, 0, {}};
    const uint32_t fixed[13] = {kFixedSignature,
                                0x00010000,
                                static_cast<uint32_t>(fileVersion >> 32),
                                static_cast<uint32_t>(fileVersion),
                                static_cast<uint32_t>(productVersion >> 32),
                                static_cast<uint32_t>(productVersion),
                                0x3F,
                                fileFlags,
                                fileOs,
                                fileType,
                                0,
                                0,
                                0};
    for (uint32_t field : fixed)
        putDword(root.value, field);

    // These two containers are text nodes with no value, so find returns nullopt for their paths.
    Node strings{L"StringFileInfo", true, {}, 0, 0, {}};
    Node variables{L"VarFileInfo", true, {}, 0, 0, {}};
    Node translation{L"Translation", false, {}, 0, 0, {}};
    for (const StringTable& table : tables) {
        wchar_t name[9];
        // The table name is language then code page as eight lowercase hex digits, e.g. 0x1234 and
        // 0x00ab give "123400ab"; the buffer of 9 holds the terminator.
        std::swprintf(name, 9, L"%04x%04x", table.language, table.codePage);
        Node tableNode{name, true, {}, 0, 0, {}};
        for (const auto& [key, value] : table.strings)
            tableNode.children.push_back(textNode(key, value, charWidth));
        strings.children.push_back(std::move(tableNode));
        // One word per table, language in the low half and code page in the high half: 0x1234 and
        // 0x00ab give 0x00ab1234.
        putDword(translation.value, table.language | (uint32_t{table.codePage} << 16));
    }
    // A binary length is in bytes, four per table; with no tables VarFileInfo still holds an empty
    // Translation.
    translation.valueLength = translation.value.size();
    variables.children.push_back(std::move(translation));
    root.children.push_back(std::move(strings));
    root.children.push_back(std::move(variables));

    std::vector<uint8_t> out;
    writeNode(out, root, charWidth);
    return out;
}

std::optional<VersionInfo> VersionInfo::decode(const uint8_t* block, size_t size, size_t charWidth)
{
    Node root;
    size_t length = 0;
    // The root must carry exactly the 52-byte fixed record with the signature first; anything else
    // rejects the block.
    if (!parseNode(block, size, 0, charWidth, root, length, 0) || root.value.size() != kFixedSize ||
        getDword(root.value.data()) != kFixedSignature)
        return std::nullopt;
    VersionInfo info;
    const uint8_t* fixed = root.value.data();
    // Offsets 8 to 20 hold the file and product versions, high 32 bits then low; offset 24 is
    // skipped and 28 to 36 are flags, OS and type.
    info.fileVersion = (uint64_t{getDword(fixed + 8)} << 32) | getDword(fixed + 12);
    info.productVersion = (uint64_t{getDword(fixed + 16)} << 32) | getDword(fixed + 20);
    info.fileFlags = getDword(fixed + 28);
    info.fileOs = getDword(fixed + 32);
    info.fileType = getDword(fixed + 36);
    // Without StringFileInfo the result has no tables; VarFileInfo is not read back.
    if (const Node* strings = child(root, L"StringFileInfo")) {
        for (const Node& tableNode : strings->children) {
            StringTable table;
            // The key is read as hex: "123400ab" gives language 0x1234 and code page 0x00ab.
            const unsigned long code = std::wcstoul(tableNode.key.c_str(), nullptr, 16);
            table.language = static_cast<uint16_t>(code >> 16);
            table.codePage = static_cast<uint16_t>(code & 0xFFFF);
            for (const Node& entry : tableNode.children)
                table.strings.emplace_back(entry.key, decodeText(entry.value, charWidth));
            info.tables.push_back(std::move(table));
        }
    }
    return info;
}

std::optional<VersionInfo::Found> VersionInfo::find(const uint8_t* block, size_t size, size_t charWidth,
                                                    std::wstring_view subBlock)
{
    Node root;
    size_t length = 0;
    if (!parseNode(block, size, 0, charWidth, root, length, 0))
        return std::nullopt;
    const Node* node = &root;
    size_t i = 0;
    // Empty segments are skipped, so \StringFileInfo\123400ab\FileVersion and
    // StringFileInfo\\123400ab\FileVersion reach the same node, and an empty path or a lone
    // backslash names the root.
    while (i < subBlock.size()) {
        if (subBlock[i] == L'\\') {
            ++i;
            continue;
        }
        size_t next = subBlock.find(L'\\', i);
        if (next == std::wstring_view::npos)
            next = subBlock.size();
        node = child(*node, subBlock.substr(i, next - i));
        if (!node)
            return std::nullopt;
        i = next;
    }
    // A node without a value is not found; the result gives the value's offset within block, its
    // length in the node's own units and whether it is text.
    if (node->value.empty())
        return std::nullopt;
    return Found{node->valueOffset, node->valueLength, node->text};
}

} // namespace sim
