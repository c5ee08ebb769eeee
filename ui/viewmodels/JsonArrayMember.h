#pragma once
// A JSON member whose value is an array of JSON objects or arrays that are already text, as the
// display view models gather them.
#include <list>
#include <string>

namespace VMK {

// Appends "key":[e1,e2,...] to `members`. Only elements that are an object ("{" ... "}") or an
// array ("[" ... "]") are taken, unquoted; anything else is left out, so that a stray value
// cannot break the array.
void AppendJsonArrayMember(std::list<std::wstring>& members, const std::wstring& key,
                           const std::list<std::wstring>& elements);

} // namespace VMK
