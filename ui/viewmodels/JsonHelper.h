#pragma once
// Builds the flat JSON objects sent to the pages: {"name":"<name>", entries in the order added}.
// Every key and text value is escaped here, and only here, so that monitor names, serials,
// window titles or key names holding quotes, backslashes or control characters still make
// text a JSON parser accepts (and that cannot end a page's script element).
#include <list>
#include <string>

namespace VMK {

class JsonHelper {
public:
    JsonHelper() = default;
    explicit JsonHelper(std::wstring name);

    // Drops every entry and takes a new object name.
    void reset(std::wstring name);
    // "key":number
    void addInt(const std::wstring& key, int value);
    // "key":"value"; a value of more than 999 characters (counted before escaping) is replaced
    // by the text "JsonHelper::AddValue() buffer overflow".
    void AddValue(const std::wstring& key, const std::wstring& value);
    // "key":["a","b"]
    void addArray(const std::wstring& key, const std::list<std::wstring>& values);
    // "key":["1","5"]: integers in decimal, each as a quoted text.
    void addIntList(const std::wstring& key, const std::list<int>& values);
    // "key":<object>, where the object is the finished text of another JsonHelper and is not
    // escaped again; one of more than 999 characters is replaced by the text
    // "JsonHelper::AddValue2 buffer overflow".
    void AddValue2(const std::wstring& key, const std::wstring& object);
    // The same for an object of such objects, up to 1999 characters; a longer one is replaced by
    // the text "JsonHelper::AddValue22() buffer overflow".
    void AddValue22(const std::wstring& key, const std::wstring& object);
    // The object; false (and an empty text) when it has no entry, even with a name.
    bool toString(std::wstring& out) const;

    // The text as a JSON string literal, quotes included (JsonQuote).
    static std::wstring quote(const std::wstring& text);

private:
    std::wstring m_name;               // may be empty: no "name" entry then
    std::list<std::wstring> m_entries; // finished "key":value fragments
};

} // namespace VMK
