/*
 * Parses a stored decimal preference by hand, accepting only an optional sign followed by digits.
 */
#include "DecimalPreference.h"

#include <climits>

namespace VMK {

std::optional<int> decimalPreference(const std::wstring& text)
{
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (!text.empty() && (text[0] == L'-' || text[0] == L'+'))
        at = 1;
    if (at == text.size())
        return std::nullopt;
    long long value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < L'0' || text[at] > L'9')
            return std::nullopt;
        value = value * 10 + (text[at] - L'0');
        // The cap of INT_MAX + 1 keeps the long long from overflowing and still accepts INT_MIN's
        // digits; the positive case is rejected below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace VMK
