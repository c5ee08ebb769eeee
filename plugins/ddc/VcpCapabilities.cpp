#include "VcpCapabilities.h"

#include <cstdint>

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

void store(std::map<int, CapEntry>& table, int code, std::list<int> values)
{
    table[code] = CapEntry{code, true, std::move(values)};
}

// Walks the text after "vcp(" up to the ")" that closes it (or the end of the text).
// A blank ends a token; "(" opens the value list of the code before it; ")" closes that list,
// or "vcp(" itself outside a list.
void parseVcpList(const std::wstring& text, size_t begin, std::map<int, CapEntry>& table)
{
    bool insideValueList = false;
    bool tokenPending = false;
    int currentCode = 0;
    std::list<int> values;
    size_t tokenStart = begin;

    for (size_t i = begin; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const auto token = [&] { return std::wstring_view(text).substr(tokenStart, i - tokenStart); };
        if (c == L'(') {
            if (tokenPending)
                currentCode = VcpCapabilities::hexValue(token());
            insideValueList = true;
            tokenPending = false;
            tokenStart = i + 1;
        } else if (c == L')') {
            if (!insideValueList) {
                const int lastCode = VcpCapabilities::hexValue(token());
                if (lastCode != 0)
                    store(table, lastCode, {});
                return;
            }
            // A blank before ")" (as in "60(0f 11 12 )") ends the list; it is not a value 0
            // the monitor offers.
            if (tokenPending)
                values.push_back(VcpCapabilities::hexValue(token()));
            if (currentCode != 0)
                store(table, currentCode, values);
            values.clear();
            insideValueList = false;
            tokenPending = false;
            tokenStart = i + 1;
        } else if (c == L' ') {
            if (tokenPending) {
                if (insideValueList) {
                    values.push_back(VcpCapabilities::hexValue(token()));
                } else {
                    currentCode = VcpCapabilities::hexValue(token());
                    if (currentCode != 0)
                        store(table, currentCode, {});
                }
                tokenPending = false;
            }
            tokenStart = i + 1;
        } else {
            tokenPending = true;
        }
    }
}

} // namespace

int VcpCapabilities::hexValue(std::wstring_view token) noexcept
{
    // Unsigned arithmetic: an over-long token wraps instead of overflowing.
    uint32_t value = 0;
    uint32_t power = 1;
    for (auto c = token.rbegin(); c != token.rend(); ++c) {
        const int digit = hexDigit(*c);
        if (digit < 0)
            continue;
        value += static_cast<uint32_t>(digit) * power;
        power *= 16;
    }
    return static_cast<int>(value);
}

VcpCapabilities VcpCapabilities::parse(const std::wstring& text)
{
    VcpCapabilities result;

    static const std::wstring kVcpOpen = L"vcp(";
    const size_t vcp = text.find(kVcpOpen);
    if (vcp != std::wstring::npos)
        parseVcpList(text, vcp + kVcpOpen.size(), result.table);

    static const std::wstring kModelOpen = L"model(";
    const size_t model = text.find(kModelOpen);
    if (model != std::wstring::npos) {
        const size_t begin = model + kModelOpen.size();
        const size_t end = text.find(L')', begin);
        result.model = text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
    }
    return result;
}

} // namespace VMK
