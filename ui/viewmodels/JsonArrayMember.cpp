/*
 * Joins already formatted JSON texts into one "key":[...] member, dropping every element not
 * bracketed as an object or array.
 */
#include "JsonArrayMember.h"

#include "JsonHelper.h"

namespace VMK {
namespace {

bool isObjectOrArray(const std::wstring& element)
{
    // A lone "{" has the same first and last character, so at least two characters are required.
    if (element.size() < 2)
        return false;
    return (element.front() == L'{' && element.back() == L'}') ||
           (element.front() == L'[' && element.back() == L']');
}

} // namespace

void AppendJsonArrayMember(std::list<std::wstring>& members, const std::wstring& key,
                           const std::list<std::wstring>& elements)
{
    std::wstring member = JsonHelper::quote(key) + L":[";
    bool first = true;
    for (const std::wstring& element : elements) {
        if (!isObjectOrArray(element))
            continue;
        if (!first)
            member += L',';
        member += element;
        first = false;
    }
    member += L']';
    members.push_back(member);
}

} // namespace VMK
