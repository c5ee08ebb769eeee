#include "ShortNames.h"


#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <set>

namespace sim {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;
// Numbered names tried before the hashed form.
constexpr int kPlainNumbers = 4;

bool validShortCharacter(wchar_t c)
{
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9'))
        return true;
    return std::wstring_view(L"!#$%&'()-@^_`{}~").find(c) != std::wstring_view::npos;
}

std::wstring upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

// A part of a long name as a short name holds it: blanks and dots go, characters an 8.3 name
// cannot hold become "_", letters are upper case.
std::wstring shortCharacters(const std::wstring& part)
{
    std::wstring kept;
    for (wchar_t c : part) {
        if (c == L' ' || c == L'.')
            continue;
        kept += validShortCharacter(c) ? static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))) : L'_';
    }
    return kept;
}

// Four hex digits from the whole name, for the names past the plain numbers.
std::wstring hashDigits(const std::wstring& name)
{
    uint32_t hash = 2166136261u;
    for (wchar_t c : upper(name)) {
        hash ^= static_cast<uint32_t>(c);
        hash *= 16777619u;
    }
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring digits;
    for (int shift = 12; shift >= 0; shift -= 4)
        digits += kHex[(hash >> shift) & 0xF];
    return digits;
}

std::wstring withTail(const std::wstring& base, const std::wstring& tail, const std::wstring& extension)
{
    std::wstring name = base.substr(0, kBaseLength - tail.size()) + tail;
    return extension.empty() ? name : name + L"." + extension;
}

} // namespace

bool fitsShortForm(const std::wstring& name)
{
    const size_t dot = name.find(L'.');
    const std::wstring base = name.substr(0, dot);
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
    if (base.empty() || base.size() > kBaseLength || extension.size() > kExtensionLength ||
        (dot != std::wstring::npos && extension.empty()))
        return false;
    return std::all_of(base.begin(), base.end(), validShortCharacter) &&
           std::all_of(extension.begin(), extension.end(), validShortCharacter);
}

std::map<std::wstring, std::wstring> shortNamesOf(std::vector<std::wstring> names)
{
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return upper(a) < upper(b); });
    // Every name an entry answers to, in upper case: the fitting long names and the short names
    // given so far.
    std::set<std::wstring> taken;
    for (const std::wstring& name : names)
        if (fitsShortForm(name))
            taken.insert(upper(name));
    std::map<std::wstring, std::wstring> shortNames;
    for (const std::wstring& name : names) {
        if (fitsShortForm(name))
            continue;
        // A leading dot opens no extension (".profile" is all base).
        const size_t dot = name.rfind(L'.');
        const bool hasExtension = dot != std::wstring::npos && dot > 0;
        std::wstring base = shortCharacters(hasExtension ? name.substr(0, dot) : name);
        if (base.empty())
            base = L"_";
        const std::wstring extension =
            hasExtension ? shortCharacters(name.substr(dot + 1)).substr(0, kExtensionLength) : std::wstring();
        std::wstring chosen;
        for (int number = 1; chosen.empty(); ++number) {
            const std::wstring tail = L"~" + std::to_wstring(number <= kPlainNumbers ? number : number - kPlainNumbers);
            const std::wstring candidate = number <= kPlainNumbers
                                               ? withTail(base.substr(0, 6), tail, extension)
                                               : withTail(base.substr(0, 2) + hashDigits(name), tail, extension);
            if (taken.insert(candidate).second)
                chosen = candidate;
        }
        shortNames[name] = chosen;
    }
    return shortNames;
}

} // namespace sim
