#include "VcpCapabilities.h"

#include "MccsVersion.h"

#include <string_view>

namespace VMK {

namespace {

int hexDigit(wchar_t c) noexcept
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

// Blanks and control characters separate words.
bool isSeparator(wchar_t c) noexcept
{
    return c <= L' ';
}

bool isBracket(wchar_t c) noexcept
{
    return c == L'(' || c == L')';
}

// ASCII letters in lower case; every other character as it is.
wchar_t lowerAscii(wchar_t c) noexcept
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Where `keyword` (lower-case ASCII) first stands in `text`, in either case; npos when nowhere.
size_t findKeyword(const std::wstring& text, std::wstring_view keyword)
{
    for (size_t at = 0; at + keyword.size() <= text.size(); ++at) {
        size_t matched = 0;
        while (matched < keyword.size() && lowerAscii(text[at + matched]) == keyword[matched])
            ++matched;
        if (matched == keyword.size())
            return at;
    }
    return std::wstring::npos;
}

// "2.1" (or "02.01") as VCP 0xDF answers it, 0x0201; 0 for anything else, or a version outside
// 1.0 to 3.x.
int versionOf(const std::wstring& text, size_t begin)
{
    int parts[2] = {0, 0};
    int part = 0;
    bool digits = false;
    for (size_t at = begin; at < text.size() && text[at] != L')'; ++at) {
        const wchar_t c = text[at];
        if (c >= L'0' && c <= L'9') {
            parts[part] = parts[part] * 10 + (c - L'0');
            if (parts[part] > 255)
                return 0;
            digits = true;
        } else if (c == L'.' && part == 0 && digits) {
            part = 1;
        } else if (c != L' ') {
            return 0;
        }
    }
    const int version = parts[0] << 8 | parts[1];
    return digits && isMccsVersion(version) ? version : 0;
}

// Walks the text after "vcp(" up to the ")" that closes it, the name of the next segment, or
// the end of the text.
class VcpListReader {
public:
    VcpListReader(const std::wstring& text, std::map<int, CapEntry>& table) : text_(text), table_(table) {}

    void read(size_t begin)
    {
        size_t at = begin;
        while (at < text_.size()) {
            const wchar_t c = text_[at];
            if (c == L'(') {
                openList();
                ++at;
            } else if (c == L')') {
                if (depth_ == 0)
                    return; // the end of "vcp(...)"
                closeList();
                ++at;
            } else if (isSeparator(c)) {
                ++at;
            } else {
                const size_t end = wordEnd(at);
                // A word the text ends in may have been cut short: it is not read.
                if (end == text_.size())
                    return;
                if (!readWord(at, end))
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

    // The next character after `at` that is no separator; 0 at the end of the text.
    wchar_t nextMark(size_t at) const
    {
        while (at < text_.size() && isSeparator(text_[at]))
            ++at;
        return at < text_.size() ? text_[at] : L'\0';
    }

    // False when the word ends the VCP list.
    bool readWord(size_t begin, size_t end)
    {
        size_t hexEnd = begin;
        while (hexEnd < end && hexDigit(text_[hexEnd]) >= 0)
            ++hexEnd;
        if (hexEnd < end && nextMark(end) == L'(') {
            // A segment's name. Where the ")" of "vcp(" is missing the name may follow the last
            // code without a blank ("DFmccs_ver("): the digits before it count in whole bytes,
            // a lone digit left over begins the name ("asset_eep"). In the VCP list itself the
            // name ends it; inside a value list its bracket is skipped as a nested list.
            readBytes(begin, begin + ((hexEnd - begin) & ~size_t{1}), false);
            return depth_ != 0;
        }
        // Every run of hexadecimal digits, as a character that is none ends a run. A code right
        // before "(" is listed once its value list is complete.
        const bool listFollows = end < text_.size() && text_[end] == L'(';
        if (hexEnd == end) {
            readBytes(begin, end, listFollows);
            return true;
        }
        size_t run = begin;
        while (run < end) {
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

    // Two digits a byte, from the left; a lone last digit is a byte of its own. `listFollows`:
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
            if (byte != 0 && !listFollows)
                store(byte, {});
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
            store(listCode_, std::move(values_));
    }

    // Monitors list their codes in ascending order, so most go to the end of the table.
    void store(int code, std::list<int> values)
    {
        table_.insert_or_assign(table_.end(), code, CapEntry{code, true, std::move(values)});
    }

    const std::wstring& text_;
    std::map<int, CapEntry>& table_;
    // 0 in the VCP list itself, 1 in a code's value list, more in lists inside it.
    int depth_ = 0;
    // The last code read in the VCP list; a value list that follows belongs to it (0: none).
    int lastCode_ = 0;
    // The code whose value list is being read, and its values so far.
    int listCode_ = 0;
    std::list<int> values_;
};

} // namespace

VcpCapabilities VcpCapabilities::parse(const std::wstring& text)
{
    VcpCapabilities result;

    constexpr std::wstring_view kVcpOpen = L"vcp(";
    const size_t vcp = findKeyword(text, kVcpOpen);
    if (vcp != std::wstring::npos)
        VcpListReader(text, result.table).read(vcp + kVcpOpen.size());

    constexpr std::wstring_view kModelOpen = L"model(";
    const size_t model = findKeyword(text, kModelOpen);
    if (model != std::wstring::npos) {
        const size_t begin = model + kModelOpen.size();
        const size_t end = text.find(L')', begin);
        if (end != std::wstring::npos)
            result.model = text.substr(begin, end - begin);
    }

    constexpr std::wstring_view kVersionOpen = L"mccs_ver(";
    const size_t version = findKeyword(text, kVersionOpen);
    if (version != std::wstring::npos)
        result.mccsVersion = versionOf(text, version + kVersionOpen.size());
    return result;
}

} // namespace VMK
