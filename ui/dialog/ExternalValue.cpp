/*
 * Each factory starts from an empty value and sets only the kind and its own field; the other
 * fields keep their defaults, so defaulted equality compares all four consistently.
 */
#include "ExternalValue.h"

namespace VMK {

ExternalValue ExternalValue::number(double value)
{
    ExternalValue result;
    result.m_kind = Kind::number;
    result.m_number = value;
    return result;
}

ExternalValue ExternalValue::text(std::wstring value)
{
    ExternalValue result;
    result.m_kind = Kind::text;
    result.m_text = std::move(value);
    return result;
}

ExternalValue ExternalValue::boolean(bool value)
{
    ExternalValue result;
    result.m_kind = Kind::boolean;
    result.m_boolean = value;
    return result;
}

} // namespace VMK
