/*
 * Builds one JSON object by appending keys and values to body_, then prints it on one line. Each
 * adder writes its key through key, which opens the object at the first key and puts a comma
 * before each later one. print closes the object, so one with no keys prints as {}.
 */
#include "JsonLine.h"

#include <cstdio>

std::string JsonLine::quote(const std::wstring& value)
{
    std::string out = "\"";
    for (const wchar_t c : value) {
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", unsigned(c));
            out += escaped;
        } else {
            char utf8[8] = {};
            const int length = WideCharToMultiByte(CP_UTF8, 0, &c, 1, utf8, sizeof(utf8), nullptr, nullptr);
            // A failed conversion appends nothing for that character.
            out.append(utf8, length > 0 ? size_t(length) : 0);
        }
    }
    return out + "\"";
}

void JsonLine::key(const char* name)
{
    // The first key opens the object; every later key is preceded by a comma.
    body_ += body_.empty() ? "{" : ",";
    body_ += "\"";
    body_ += name;
    body_ += "\":";
}

JsonLine& JsonLine::text(const char* name, const std::wstring& value)
{
    key(name);
    body_ += quote(value);
    return *this;
}

JsonLine& JsonLine::number(const char* name, long long value)
{
    key(name);
    body_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::boolean(const char* name, bool value)
{
    key(name);
    body_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::raw(const char* name, const std::string& json)
{
    key(name);
    body_ += json;
    return *this;
}

JsonLine& JsonLine::texts(const char* name, const std::vector<std::wstring>& values)
{
    std::string list = "[";
    for (size_t i = 0; i < values.size(); ++i)
        list += (i ? "," : "") + quote(values[i]);
    return raw(name, list + "]");
}

void JsonLine::print() const
{
    // body_ never holds the closing brace; it is added here, and an empty body prints as {}.
    std::printf("%s}\n", body_.empty() ? "{" : body_.c_str());
}
