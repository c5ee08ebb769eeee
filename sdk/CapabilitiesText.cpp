#include "CapabilitiesText.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <cstdint>

namespace {

constexpr size_t kMaxValues = sizeof(sCapEntry::values) / sizeof(sCapEntry::values[0]);

int hexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isDecimal(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// Blanks and control characters separate words.
bool isSeparator(char c) noexcept
{
    return static_cast<unsigned char>(c) <= ' ';
}

bool isBracket(char c) noexcept
{
    return c == '(' || c == ')';
}

bool isNameCharacter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDecimal(c) || c == '_';
}

char lowerAscii(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where `keyword` (lower-case) first stands in `text` in either case, from `from`; npos if nowhere.
size_t findKeyword(std::string_view text, std::string_view keyword, size_t from = 0)
{
    for (size_t at = from; at + keyword.size() <= text.size(); ++at) {
        size_t matched = 0;
        while (matched < keyword.size() && lowerAscii(text[at + matched]) == keyword[matched])
            ++matched;
        if (matched == keyword.size())
            return at;
    }
    return std::string_view::npos;
}

// The text without its binary blocks: the token "bin(" (not the end of a longer word), a decimal
// length n, "(", n bytes and the brackets that close both. A length beyond the text ends the
// block at the text's end; a "bin(" without a length and "(" stays as it is.
std::string withoutBinaryBlocks(std::string_view text)
{
    std::string result;
    size_t copied = 0;
    for (size_t at = findKeyword(text, "bin("); at != std::string_view::npos; at = findKeyword(text, "bin(", at + 1)) {
        if (at < copied || (at > 0 && isNameCharacter(text[at - 1])))
            continue;
        size_t cursor = at + 4;
        size_t length = 0;
        bool digits = false;
        while (cursor < text.size() && isDecimal(text[cursor])) {
            length = std::min<size_t>(length * 10 + (text[cursor] - '0'), text.size());
            digits = true;
            ++cursor;
        }
        if (!digits || cursor >= text.size() || text[cursor] != '(')
            continue;
        ++cursor;
        cursor += std::min(length, text.size() - cursor);
        for (int closing = 0; closing < 2 && cursor < text.size() && text[cursor] == ')'; ++closing)
            ++cursor;
        result.append(text.substr(copied, at - copied));
        copied = cursor;
    }
    result.append(text.substr(copied));
    return result;
}

// What the VCP list says of one code: whether it is listed, with or without a value list, and
// the list's first values.
struct ListedCode {
    enum : std::uint8_t { kUnlisted, kWithoutList, kWithList } state = kUnlisted;
    std::uint8_t count = 0;
    std::uint8_t values[kMaxValues];
};
using ListedCodes = std::array<ListedCode, 256>;

// Walks the text after "vcp(" up to the ")" that closes it, the name of the next segment, or the
// end of the text.
class VcpListReader {
public:
    VcpListReader(std::string_view text, ListedCodes& codes, bool& zeroListed)
        : text_(text), codes_(codes), zeroListed_(zeroListed)
    {
    }

    void read(size_t at)
    {
        while (at < text_.size()) {
            const char c = text_[at];
            if (c == '(') {
                openList();
                ++at;
            } else if (c == ')') {
                if (depth_ == 0)
                    return; // the end of "vcp(...)"
                closeList();
                ++at;
            } else if (isSeparator(c)) {
                ++at;
            } else {
                const size_t end = wordEnd(at);
                // A word the text ends in may have been cut short: it is not read.
                if (end == text_.size() || !readWord(at, end))
                    return;
                at = end;
            }
        }
    }

private:
    size_t wordEnd(size_t at) const
    {
        while (at < text_.size() && !isSeparator(text_[at]) && !isBracket(text_[at]))
            ++at;
        return at;
    }

    // The next character at or after `at` that is no separator; 0 at the end of the text.
    char nextMark(size_t at) const
    {
        while (at < text_.size() && isSeparator(text_[at]))
            ++at;
        return at < text_.size() ? text_[at] : '\0';
    }

    // False when the word ends the VCP list.
    bool readWord(size_t begin, size_t end)
    {
        size_t hexEnd = begin;
        while (hexEnd < end && hexDigit(text_[hexEnd]) >= 0)
            ++hexEnd;
        if (hexEnd < end && nextMark(end) == '(') {
            // A segment's name, which may follow the last code without a blank ("DFmccs_ver("):
            // its leading digits count in whole bytes, a lone one left over begins the name.
            readBytes(begin, begin + ((hexEnd - begin) & ~size_t{1}), false);
            return depth_ != 0;
        }
        const bool listFollows = end < text_.size() && text_[end] == '(';
        for (size_t run = begin; run < end;) {
            while (run < end && hexDigit(text_[run]) < 0)
                ++run;
            size_t runEnd = run;
            while (runEnd < end && hexDigit(text_[runEnd]) >= 0)
                ++runEnd;
            readBytes(run, runEnd, listFollows && runEnd == end);
            run = runEnd;
        }
        return true;
    }

    // Two digits a byte from the left; a lone last digit is a byte of its own. `listFollows`:
    // the last byte's value list comes next.
    void readBytes(size_t begin, size_t end, bool listFollows)
    {
        for (size_t i = begin; i < end; i += 2) {
            int byte = hexDigit(text_[i]);
            if (i + 1 < end)
                byte = byte * 16 + hexDigit(text_[i + 1]);
            take(byte, listFollows && i + 2 >= end);
        }
    }

    void take(int byte, bool listFollows)
    {
        if (depth_ == 0) {
            lastCode_ = byte;
            if (byte == 0)
                zeroListed_ = true;
            else if (!listFollows)
                codes_[byte].state = ListedCode::kWithoutList;
        } else if (depth_ == 1 && valueCount_ < kMaxValues) {
            values_[valueCount_++] = static_cast<std::uint8_t>(byte);
        }
        // Deeper lists describe a value, not the code: nothing of them is kept.
    }

    void openList()
    {
        if (depth_ == 0) {
            listCode_ = lastCode_;
            valueCount_ = 0;
        }
        ++depth_;
    }

    void closeList()
    {
        if (--depth_ == 0 && listCode_ != 0) {
            ListedCode& listed = codes_[listCode_];
            listed.state = ListedCode::kWithList;
            listed.count = static_cast<std::uint8_t>(valueCount_);
            std::copy_n(values_, valueCount_, listed.values);
        }
    }

    std::string_view text_;
    ListedCodes& codes_;
    bool& zeroListed_;
    // 0 in the VCP list itself, 1 in a code's value list, more in lists inside it.
    int depth_ = 0;
    // The last code read in the VCP list; a value list that follows belongs to it.
    int lastCode_ = 0;
    int listCode_ = 0;
    // The values of the list being read, at most the tables' 32.
    std::uint8_t values_[kMaxValues];
    size_t valueCount_ = 0;
};

sCapEntry entryOf(int code, const ListedCode& listed)
{
    sCapEntry entry{};
    entry.kind = listed.state == ListedCode::kWithList ? 0 : 1;
    entry.code = code;
    std::copy_n(listed.values, listed.count, entry.values);
    return entry;
}

// Where each keyword followed by "(" first stands, found in one pass over the brackets.
class KeywordPositions {
public:
    static constexpr std::string_view kKeywords[] = {"prot(",     "port(",   "model(",     "type(",  "mccs_ver(",
                                                     "mpu_ver(",  "asset_eep(", "mswhql(", "vcp(", "bin("};

    explicit KeywordPositions(std::string_view text)
    {
        positions_.fill(std::string_view::npos);
        for (size_t open = text.find('('); open != std::string_view::npos; open = text.find('(', open + 1))
            for (size_t k = 0; k < std::size(kKeywords); ++k)
                if (positions_[k] == std::string_view::npos && endsWithKeyword(text, open, kKeywords[k]))
                    positions_[k] = open + 1 - kKeywords[k].size();
    }

    // The keyword's position, or npos.
    size_t operator[](std::string_view keyword) const
    {
        for (size_t k = 0; k < std::size(kKeywords); ++k)
            if (kKeywords[k] == keyword)
                return positions_[k];
        return std::string_view::npos;
    }

private:
    // Whether `keyword` (lower-case, ending in "(") ends at the bracket `open`, in either case.
    static bool endsWithKeyword(std::string_view text, size_t open, std::string_view keyword)
    {
        if (open + 1 < keyword.size())
            return false;
        const size_t begin = open + 1 - keyword.size();
        for (size_t i = 0; i + 1 < keyword.size(); ++i)
            if (lowerAscii(text[begin + i]) != keyword[i])
                return false;
        return true;
    }

    std::array<size_t, std::size(kKeywords)> positions_;
};

// The text of the keyword at `at`: up to the next ")" or the text's end; nothing when absent or empty.
std::optional<std::string> keywordText(std::string_view text, size_t at, std::string_view keywordOpen)
{
    if (at == std::string_view::npos)
        return std::nullopt;
    const size_t begin = at + keywordOpen.size();
    const size_t end = std::min(text.find(')', begin), text.size());
    if (end == begin)
        return std::nullopt;
    return std::string(text.substr(begin, end - begin));
}

CapabilitiesText readBalanced(std::string_view text, const KeywordPositions& keywords)
{
    CapabilitiesText result;
    const auto keyword = [&](std::string_view name) { return keywordText(text, keywords[name], name); };
    result.protocol = keyword("prot(");
    if (!result.protocol)
        result.protocol = keyword("port(");
    result.model = keyword("model(");
    result.type = keyword("type(");
    result.mccsVersion = keyword("mccs_ver(");
    result.mpuVersion = keyword("mpu_ver(");
    result.assetEeprom = keyword("asset_eep(");
    result.windowsCertification = keyword("mswhql(");

    constexpr std::string_view kVcpOpen = "vcp(";
    ListedCodes codes;
    if (const size_t vcp = keywords[kVcpOpen]; vcp != std::string_view::npos)
        VcpListReader(text, codes, result.zeroCodeListed).read(vcp + kVcpOpen.size());
    // One byte has 255 codes besides 00, so neither table can overflow.
    const auto listedAs = [&](auto state) {
        return std::count_if(codes.begin() + 1, codes.end(), [&](const ListedCode& c) { return c.state == state; });
    };
    result.discrete.reserve(listedAs(ListedCode::kWithList));
    result.continuous.reserve(listedAs(ListedCode::kWithoutList));
    for (int code = 1; code < 256; ++code) {
        if (codes[code].state == ListedCode::kWithList)
            result.discrete.push_back(entryOf(code, codes[code]));
        else if (codes[code].state == ListedCode::kWithoutList)
            result.continuous.push_back(entryOf(code, codes[code]));
    }
    return result;
}

} // namespace

CapabilitiesText ReadCapabilitiesText(std::string_view raw)
{
    std::string rebuilt;
    std::string_view text = raw;
    if (KeywordPositions(raw)["bin("] != std::string_view::npos) {
        rebuilt = withoutBinaryBlocks(raw);
        text = rebuilt;
    }
    int balance = 0;
    for (char c : text)
        balance += c == '(' ? 1 : (c == ')' ? -1 : 0);
    if (balance > 0) {
        if (rebuilt.empty())
            rebuilt.assign(text);
        rebuilt.append(static_cast<size_t>(balance), ')');
        text = rebuilt;
    }
    CapabilitiesText result = readBalanced(text, KeywordPositions(text));
    result.missingOpenBrackets = balance < 0;
    return result;
}
