#pragma once
// One JSON object written as one line of UTF-8 text.
#include <windows.h>

#include <string>
#include <vector>

class JsonLine {
public:
    JsonLine& text(const char* key, const std::wstring& value);
    JsonLine& number(const char* key, long long value);
    JsonLine& boolean(const char* key, bool value);
    // Numbers already written as JSON (an array of integers, an object ...).
    JsonLine& raw(const char* key, const std::string& json);
    JsonLine& texts(const char* key, const std::vector<std::wstring>& values);
    // Writes the line to standard output.
    void print() const;

    static std::string quote(const std::wstring& value);

private:
    void key(const char* name);
    std::string body_;
};
