/*
 * Runs named methods for page script through a case-insensitive map and coerces the values that
 * cross to their declared dispatch types. invoke finds the method and checks the argument count.
 * It then coerces each argument in order through coerce and runs the body inside a catch-all.
 * Last, it coerces the body's answer to the declared result type. coerce sends the three integer
 * types to toInteger, which rounds and checks the range, and handles text, boolean and none
 * itself.
 */
#include "ExternalMethodTable.h"

#include <DebugPrint.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <exception>
#include <limits>
#include <string>

namespace VMK {
namespace {

// Strips leading and trailing whitespace as iswspace judges it; an all-blank text becomes empty.
std::wstring trimmed(const std::wstring& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The whole text as a decimal number; false for anything else (also an empty text).
bool parseNumber(const std::wstring& text, double& number)
{
    const std::wstring plain = trimmed(text);
    if (plain.empty())
        return false;
    wchar_t* end = nullptr;
    // The end pointer must reach the text's end, so after trimming " 12 " gives 12 while "12abc"
    // fails; infinities and NaN that wcstod accepts are refused by isfinite.
    number = std::wcstod(plain.c_str(), &end);
    return end == plain.c_str() + plain.size() && std::isfinite(number);
}

bool equalsIgnoringCase(const std::wstring& text, const wchar_t* word)
{
    return lstrcmpiW(text.c_str(), word) == 0;
}

ExternalCallStatus toInteger(const ExternalValue& value, ExternalType type, ExternalValue& coerced)
{
    double number = 0;
    switch (value.kind()) {
    // An empty value becomes 0.
    case ExternalValue::Kind::empty:
        break;
    case ExternalValue::Kind::boolean:
        number = value.asBoolean() ? -1 : 0; // an automation boolean's true is -1
        break;
    case ExternalValue::Kind::number:
        number = value.asNumber();
        if (!std::isfinite(number))
            return ExternalCallStatus::overflow;
        break;
    case ExternalValue::Kind::text:
        if (!parseNumber(value.asText(), number))
            return ExternalCallStatus::typeMismatch;
        break;
    }
    // For example, 2.5 gives 2, 3.5 gives 4, and 2147483647.5 gives 2147483648, which then
    // overflows I4. 2147483647.4 passes.
    const double rounded = std::nearbyint(number); // the default rounding: halves to even
    double lowest = std::numeric_limits<std::int32_t>::min();
    double highest = std::numeric_limits<std::int32_t>::max();
    // UI4 takes 0 to 4294967295 and I2 takes -32768 to 32767; so a boolean true, here -1,
    // overflows UI4.
    if (type == ExternalType::UI4) {
        lowest = 0;
        highest = std::numeric_limits<std::uint32_t>::max();
    } else if (type == ExternalType::I2) {
        lowest = std::numeric_limits<std::int16_t>::min();
        highest = std::numeric_limits<std::int16_t>::max();
    }
    if (rounded < lowest || rounded > highest)
        return ExternalCallStatus::overflow;
    coerced = ExternalValue::number(rounded);
    return ExternalCallStatus::ok;
}

std::wstring numberText(double number)
{
    wchar_t buffer[64];
    // A whole number below 1e15 in size prints without a fraction, so 3.0 prints as "3". Other
    // numbers print with up to 15 significant digits, so 0.1 gives "0.1" and 1e20 gives "1e+20".
    if (number == std::trunc(number) && std::fabs(number) < 1e15)
        std::swprintf(buffer, 64, L"%lld", static_cast<long long>(number));
    else
        std::swprintf(buffer, 64, L"%.15g", number);
    return buffer;
}

} // namespace

bool ExternalMethodTable::CaseInsensitiveLess::operator()(const std::wstring& left, const std::wstring& right) const
{
    // lstrcmpiW orders the map, so "Save" and "SAVE" are the same key.
    return lstrcmpiW(left.c_str(), right.c_str()) < 0;
}

void ExternalMethodTable::add(const std::wstring& name, std::vector<ExternalType> parameters, ExternalType result,
                              Body body)
{
    // An existing entry under any case variant is replaced, keeping the key as first written.
    m_methods[name] = Method{std::move(parameters), result, std::move(body)};
}

bool ExternalMethodTable::contains(const std::wstring& name) const
{
    return m_methods.count(name) != 0;
}

ExternalCallStatus ExternalMethodTable::coerce(const ExternalValue& value, ExternalType type, ExternalValue& coerced)
{
    switch (type) {
    case ExternalType::I4:
    case ExternalType::UI4:
    case ExternalType::I2:
        return toInteger(value, type, coerced);
    case ExternalType::BSTR:
        switch (value.kind()) {
        case ExternalValue::Kind::empty:
            coerced = ExternalValue::text(L"");
            break;
        case ExternalValue::Kind::number:
            coerced = ExternalValue::text(numberText(value.asNumber()));
            break;
        case ExternalValue::Kind::text:
            // A boolean turns into lower-case "true" or "false".
            coerced = value;
            break;
        case ExternalValue::Kind::boolean:
            coerced = ExternalValue::text(value.asBoolean() ? L"true" : L"false");
            break;
        }
        return ExternalCallStatus::ok;
    case ExternalType::BOOL:
        switch (value.kind()) {
        case ExternalValue::Kind::empty:
            coerced = ExternalValue::boolean(false);
            break;
        case ExternalValue::Kind::number:
            // Any nonzero number is true, NaN included, since NaN != 0 holds.
            coerced = ExternalValue::boolean(value.asNumber() != 0);
            break;
        case ExternalValue::Kind::boolean:
            coerced = value;
            break;
        case ExternalValue::Kind::text: {
            // The exact words are tried first, then numbers. "TRUE" is true, "0" false, " 2 "
            // true, and "yes" a mismatch.
            double number = 0;
            if (equalsIgnoringCase(value.asText(), L"true"))
                coerced = ExternalValue::boolean(true);
            else if (equalsIgnoringCase(value.asText(), L"false"))
                coerced = ExternalValue::boolean(false);
            else if (parseNumber(value.asText(), number))
                coerced = ExternalValue::boolean(number != 0);
            else
                return ExternalCallStatus::typeMismatch;
            break;
        }
        }
        return ExternalCallStatus::ok;
    case ExternalType::none:
        // Whatever the value, a none type yields empty.
        coerced = ExternalValue();
        return ExternalCallStatus::ok;
    }
    // Reached only for a type outside the enumerators.
    return ExternalCallStatus::typeMismatch;
}

ExternalCallStatus ExternalMethodTable::invoke(const std::wstring& name, const std::vector<ExternalValue>& arguments,
                                               ExternalValue& result) const
{
    auto found = m_methods.find(name);
    if (found == m_methods.end())
        return ExternalCallStatus::unknownMethod;
    const Method& method = found->second;
    // The count is checked before any coercion, so a count error wins over type errors.
    if (arguments.size() != method.parameters.size())
        return ExternalCallStatus::wrongArgumentCount;
    // Arguments are coerced in order and the first failure is the answer; the body runs only when
    // all pass.
    std::vector<ExternalValue> coerced(arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i) {
        const ExternalCallStatus status = coerce(arguments[i], method.parameters[i], coerced[i]);
        if (status != ExternalCallStatus::ok)
            return status;
    }
    ExternalValue answer;
    try {
        // A method without a body answers empty, which then coerces to the result type, such as 0
        // for I4.
        if (method.body)
            answer = method.body(coerced);
    } catch (const std::exception& error) {
        // Each byte of the message becomes one wide character.
        const std::string what = error.what();
        DebugPrint(L"[ExternalMethodTable] the page's call of %ls failed: %ls\n", name.c_str(),
                   std::wstring(what.begin(), what.end()).c_str());
        return ExternalCallStatus::failed;
    } catch (...) {
        DebugPrint(L"[ExternalMethodTable] the page's call of %ls failed\n", name.c_str());
        return ExternalCallStatus::failed;
    }
    ExternalValue typed;
    // A body answering the text "7" for an I4 result gives the number 7. A failure here returns
    // its status and leaves `result` untouched.
    const ExternalCallStatus status = coerce(answer, method.result, typed);
    if (status != ExternalCallStatus::ok)
        return status;
    result = typed;
    return ExternalCallStatus::ok;
}

} // namespace VMK
