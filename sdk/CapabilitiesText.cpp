#include "CapabilitiesText.h"

#include <algorithm>
#include <cstring>
#include <map>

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

// The text of "<keyword>(...)": up to the next ")" or the text's end; nothing when absent or empty.
std::optional<std::string> keywordText(std::string_view text, std::string_view keywordOpen)
{
    const size_t at = findKeyword(text, keywordOpen);
    if (at == std::string_view::npos)
        return std::nullopt;
    const size_t begin = at + keywordOpen.size();
    const size_t end = std::min(text.find(')', begin), text.size());
    if (end == begin)
        return std::nullopt;
    return std::string(text.substr(begin, end - begin));
}

// One listed code: whether a value list followed it, and the list's values.
struct ListedCode {
    bool hasList = false;
    std::vector<int> values;
};

// Walks the text after "vcp(" up to the ")" that closes it, the name of the next segment, or the
// end of the text.
class VcpListReader {
public:
    VcpListReader(std::string_view text, std::map<int, ListedCode>& codes, bool& zeroListed)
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
                codes_[byte] = ListedCode{};
        } else if (depth_ == 1) {
            values_.push_back(byte);
        }
        // Deeper lists describe a value, not the code: nothing of them is kept.
    }

    void openList()
    {
        if (depth_ == 0) {
            listCode_ = lastCode_;
            values_.clear();
        }
        ++depth_;
    }

    void closeList()
    {
        if (--depth_ == 0 && listCode_ != 0)
            codes_[listCode_] = ListedCode{true, std::move(values_)};
    }

    std::string_view text_;
    std::map<int, ListedCode>& codes_;
    bool& zeroListed_;
    // 0 in the VCP list itself, 1 in a code's value list, more in lists inside it.
    int depth_ = 0;
    // The last code read in the VCP list; a value list that follows belongs to it.
    int lastCode_ = 0;
    int listCode_ = 0;
    std::vector<int> values_;
};

sCapEntry entryOf(int code, const ListedCode& listed)
{
    sCapEntry entry{};
    entry.kind = listed.hasList ? 0 : 1;
    entry.code = code;
    const size_t count = std::min(listed.values.size(), kMaxValues);
    std::copy_n(listed.values.begin(), count, entry.values);
    return entry;
}

} // namespace

CapabilitiesText ReadCapabilitiesText(std::string_view raw)
{
    CapabilitiesText result;
    std::string text = withoutBinaryBlocks(raw);

    int balance = 0;
    for (char c : text)
        balance += c == '(' ? 1 : (c == ')' ? -1 : 0);
    if (balance < 0)
        result.missingOpenBrackets = true;
    else
        text.append(static_cast<size_t>(balance), ')');

    result.protocol = keywordText(text, "prot(");
    if (!result.protocol)
        result.protocol = keywordText(text, "port(");
    result.model = keywordText(text, "model(");
    result.type = keywordText(text, "type(");
    result.mccsVersion = keywordText(text, "mccs_ver(");
    result.mpuVersion = keywordText(text, "mpu_ver(");
    result.assetEeprom = keywordText(text, "asset_eep(");
    result.windowsCertification = keywordText(text, "mswhql(");

    constexpr std::string_view kVcpOpen = "vcp(";
    std::map<int, ListedCode> codes;
    if (const size_t vcp = findKeyword(text, kVcpOpen); vcp != std::string::npos)
        VcpListReader(text, codes, result.zeroCodeListed).read(vcp + kVcpOpen.size());
    // One byte has 255 codes besides 00, so neither table can overflow.
    for (const auto& [code, listed] : codes)
        (listed.hasList ? result.discrete : result.continuous).push_back(entryOf(code, listed));
    return result;
}
