/*
 * Reads outside text as a strict decimal integer and checks it against a range or a value list.
 * The answer is either the accepted value or a refusal a person can read. The text checks parse
 * with wholeNumber and fall back to notANumberReason. The number checks build the range or list
 * sentence, and listText cuts long lists.
 */
#include "ValueCheck.h"

#include <algorithm>
#include <cwctype>

namespace VMK {
namespace {

// A refused text is shown back to the person; a page could send megabytes.
constexpr size_t kShownCharacters = 40;
// A long value list is named by its first entries.
constexpr size_t kShownValues = 16;

std::wstring listText(const std::list<int>& values)
{
    std::wstring text;
    size_t shown = 0;
    for (int value : values) {
        // After 16 values an ellipsis replaces the rest, so a list of exactly 16 is shown whole
        // without one.
        if (shown == kShownValues) {
            text += L", \u2026";
            break;
        }
        if (shown++ > 0)
            text += L", ";
        text += std::to_wstring(value);
    }
    return text;
}

} // namespace

std::optional<long long> wholeNumber(const std::wstring& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    bool negative = false;
    // A lone sign, or blanks only, leaves first equal to last and is refused below.
    if (first < last && (text[first] == L'-' || text[first] == L'+'))
        negative = text[first++] == L'-';
    if (first == last)
        return std::nullopt;
    unsigned long long magnitude = 0;
    for (size_t i = first; i < last; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return std::nullopt;
        const unsigned digit = static_cast<unsigned>(text[i] - L'0');
        // Up to 2^63, the magnitude of the lowest long long.
        constexpr unsigned long long kLimit = 9223372036854775808ull;
        // The check comes before the multiply so the magnitude never wraps but can reach 2^63
        // exactly. From 922337203685477580, digit 8 passes because (kLimit-8)/10 equals it, while
        // digit 9 fails because (kLimit-9)/10 is one less.
        if (magnitude > (kLimit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // 2^63 itself is taken only with a minus sign, so "+9223372036854775808" is refused here.
    if (!negative && magnitude > 9223372036854775807ull)
        return std::nullopt;
    // Negating in unsigned arithmetic before the cast yields the lowest long long for 2^63 without
    // any signed overflow.
    return negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
}

std::wstring notANumberReason(const std::wstring& text)
{
    std::wstring shown = text.substr(0, kShownCharacters);
    for (wchar_t& character : shown) {
        // Control characters become blanks, so a tab or newline from the text does not split the
        // shown sentence.
        if (std::iswcntrl(character))
            character = L' ';
    }
    if (text.size() > kShownCharacters)
        shown += L"\u2026";
    return L"\u201C" + shown + L"\u201D is not a whole number.";
}

ValueCheck checkNumberInRange(long long number, long long lowest, long long highest)
{
    if (number < lowest || number > highest)
        return ValueCheck::refuse(std::to_wstring(number) + L" is outside the range " + std::to_wstring(lowest) +
                                  L" to " + std::to_wstring(highest) + L".");
    return ValueCheck::accept(static_cast<int>(number));
}

ValueCheck checkNumberInList(long long number, const std::list<int>& values)
{
    // An empty list gets its own sentence rather than a list of no values.
    if (values.empty())
        return ValueCheck::refuse(std::to_wstring(number) + L" is not taken: this setting offers no values.");
    if (std::find(values.begin(), values.end(), number) == values.end())
        return ValueCheck::refuse(std::to_wstring(number) + L" is not one of the values " + listText(values) + L".");
    return ValueCheck::accept(static_cast<int>(number));
}

ValueCheck checkValueInRange(const std::wstring& text, long long lowest, long long highest)
{
    const std::optional<long long> number = wholeNumber(text);
    return number ? checkNumberInRange(*number, lowest, highest) : ValueCheck::refuse(notANumberReason(text));
}

ValueCheck checkValueInList(const std::wstring& text, const std::list<int>& values)
{
    const std::optional<long long> number = wholeNumber(text);
    return number ? checkNumberInList(*number, values) : ValueCheck::refuse(notANumberReason(text));
}

} // namespace VMK
