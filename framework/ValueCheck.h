#pragma once
// One rule for a number that comes from outside the program (page script, an imported file)
// before it reaches a setting: the whole text is a decimal integer, and it lies within the
// setting's range or among its listed values. Anything else is refused with a reason a person
// can read, which the caller logs and shows; nothing is ever turned into a default instead.
#include <list>
#include <optional>
#include <string>

namespace VMK {

struct ValueCheck {
    bool accepted = false;
    int value = 0;       // the value to use, when accepted
    std::wstring reason; // why it was refused: a sentence, empty when accepted
    // Accepted for now: what the setting takes is not known yet, so the value could only be
    // checked for its form. Whoever carries it checks it again once that is known.
    bool notKnownYet = false;

    static ValueCheck accept(int value) { return ValueCheck{true, value, {}, false}; }
    static ValueCheck refuse(std::wstring reason) { return ValueCheck{false, 0, std::move(reason), false}; }
    static ValueCheck acceptForNow(int value) { return ValueCheck{true, value, {}, true}; }
};

// The whole text as a decimal integer: digits with an optional sign, blanks around them
// allowed. Nothing for anything else ("", "abc", "1e30", "0x10", "12abc", "4.5") and for a
// number beyond 64 bits.
std::optional<long long> wholeNumber(const std::wstring& text);

// The text as a whole number from `lowest` to `highest`.
ValueCheck checkValueInRange(const std::wstring& text, long long lowest, long long highest);
// The text as one of `values`.
ValueCheck checkValueInList(const std::wstring& text, const std::list<int>& values);
// A number already read (from a file's attribute), by the same rules.
ValueCheck checkNumberInRange(long long number, long long lowest, long long highest);
ValueCheck checkNumberInList(long long number, const std::list<int>& values);

// The reason given for a text that is not a whole number; the text is cut for showing.
std::wstring notANumberReason(const std::wstring& text);

} // namespace VMK
