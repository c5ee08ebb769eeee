/*
 * Checks a value entered for a VCP code against what the monitor offers. vcpControlRange() gathers
 * the code's listed values or its maximum, and checkVcpNumber() picks the rule that applies.
 * checkVcpValue() parses the text first and then applies that rule.
 */
#include "VcpValueRule.h"

#include "IDdc.h"
#include "IDdcSupport.h"

#include <cwchar>

namespace VMK {
namespace {

ValueCheck notListed(int code)
{
    wchar_t text[80];
    // Only the low byte of the code is printed, as two hexadecimal digits.
    std::swprintf(text, 80, L"This monitor does not offer VCP %02X.", static_cast<unsigned>(code) & 0xFFu);
    return ValueCheck::refuse(text);
}

} // namespace

VcpControlRange vcpControlRange(IDdc& ddc, int display, int code)
{
    VcpControlRange range;
    range.listed = ddc.getVcpValues(display, code, range.values);
    if (!range.listed) {
        auto* support = dynamic_cast<IDdcSupport*>(&ddc);
        // A display still being enumerated has no list yet, so its values are not refused
        // outright.
        range.notKnownYet = support != nullptr && support->isBeingEnumerated(display);
        return range;
    }
    int type = 0;
    int maximum = 0;
    int current = 0;
    // A maximum is sought only for a code listed without values. A failed query, or a maximum of
    // 0, leaves range.maximum as constructed.
    if (range.values.empty() && ddc.queryVcp(display, code, type, maximum, current) && maximum > 0)
        range.maximum = maximum;
    return range;
}

ValueCheck checkVcpNumber(const VcpControlRange& range, int code, long long number)
{
    if (!range.listed && range.notKnownYet) {
        // Until the list is known, a number from 0 to 0xFFFF passes for now, and any other number
        // gets this check's refusal.
        const ValueCheck form = checkNumberInRange(number, 0, 0xFFFF);
        return form.accepted ? ValueCheck::acceptForNow(form.value) : form;
    }
    if (!range.listed)
        return notListed(code);
    if (!range.values.empty())
        return checkNumberInList(number, range.values);
    return checkNumberInRange(number, 0, range.maximum);
}

ValueCheck checkVcpValue(const VcpControlRange& range, int code, const std::wstring& text)
{
    const std::optional<long long> number = wholeNumber(text);
    if (!number)
        return ValueCheck::refuse(notANumberReason(text));
    return checkVcpNumber(range, code, *number);
}

ValueCheck checkVcpValue(IDdc& ddc, int display, int code, const std::wstring& text)
{
    return checkVcpValue(vcpControlRange(ddc, display, code), code, text);
}

} // namespace VMK
