/*
 * Collects finished "key":value fragments in order and joins them on request into one flat object,
 * with an optional leading "name" entry. Keys and text values are escaped through JsonQuote, while
 * AddValue2 and AddValue22 take object text as it stands.
 */
#include "JsonHelper.h"

#include <JsonQuote.h>

namespace VMK {
namespace {

// Values longer than this are replaced by an overflow notice.
constexpr size_t kLongestValue = 999;

} // namespace

JsonHelper::JsonHelper(std::wstring name) : m_name(std::move(name)) {}

void JsonHelper::reset(std::wstring name)
{
    m_entries.clear();
    m_name = std::move(name);
}

std::wstring JsonHelper::quote(const std::wstring& text)
{
    return JsonQuote(text);
}

void JsonHelper::addInt(const std::wstring& key, int value)
{
    // The number is written bare here, unlike addIntList, which quotes each one.
    m_entries.push_back(quote(key) + L":" + std::to_wstring(value));
}

void JsonHelper::AddValue(const std::wstring& key, const std::wstring& value)
{
    // The limit is checked on the raw value, so escaping can still make the stored text longer
    // than 999 characters.
    const std::wstring& kept = value.size() > kLongestValue ? L"JsonHelper::AddValue() buffer overflow" : value;
    m_entries.push_back(quote(key) + L":" + quote(kept));
}

void JsonHelper::addArray(const std::wstring& key, const std::list<std::wstring>& values)
{
    std::wstring entry = quote(key) + L":[";
    bool first = true;
    for (const std::wstring& value : values) {
        if (!first)
            entry += L',';
        entry += quote(value);
        first = false;
    }
    entry += L']';
    m_entries.push_back(entry);
}

void JsonHelper::addIntList(const std::wstring& key, const std::list<int>& values)
{
    std::list<std::wstring> texts;
    // Each number becomes text, so addArray quotes it: {1,5} gives ["1","5"].
    for (int value : values)
        texts.push_back(std::to_wstring(value));
    addArray(key, texts);
}

void JsonHelper::AddValue2(const std::wstring& key, const std::wstring& object)
{
    if (object.size() > kLongestValue)
        m_entries.push_back(quote(key) + L":" + quote(L"JsonHelper::AddValue2 buffer overflow"));
    else
        m_entries.push_back(quote(key) + L":" + object);
}

void JsonHelper::AddValue22(const std::wstring& key, const std::wstring& object)
{
    // Allows twice the room of AddValue2, for an object that itself holds such objects.
    constexpr size_t kLongestList = 1999;
    if (object.size() > kLongestList)
        m_entries.push_back(quote(key) + L":" + quote(L"JsonHelper::AddValue22() buffer overflow"));
    else
        m_entries.push_back(quote(key) + L":" + object);
}

bool JsonHelper::toString(std::wstring& out) const
{
    out.clear();
    if (m_entries.empty())
        return false;
    out += L'{';
    // An empty name adds no "name" entry. Otherwise the name precedes every entry in the object.
    if (!m_name.empty())
        out += L"\"name\":" + quote(m_name) + L",";
    bool first = true;
    for (const std::wstring& entry : m_entries) {
        if (!first)
            out += L',';
        out += entry;
        first = false;
    }
    out += L'}';
    return true;
}

} // namespace VMK
