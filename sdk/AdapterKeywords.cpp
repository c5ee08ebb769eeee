/*
 * Holds the vendor word table, built once on first use, and a whole-word matcher over adapter
 * descriptions.
 */
#include "AdapterKeywords.h"

#include <cctype>

const std::vector<sAdapterKeyword>& AdapterKeywords()
{
    static const std::vector<sAdapterKeyword> keywords = {
        {"nvidia", kDriverNvidia}, {"geforce", kDriverNvidia}, {"quadro", kDriverNvidia},
        {"amd", kDriverAmd},       {"ati", kDriverAmd},        {"radeon", kDriverAmd},
        {"firegl", kDriverAmd},    {"firepro", kDriverAmd},    {"intel", kDriverIntelCui},
    };
    return keywords;
}

bool DescriptionHasWord(const std::string& description, const char* word)
{
    std::string current;
    // The extra pass at i == size acts as a trailing space, so a word at the very end is compared
    // too.
    for (size_t i = 0; i <= description.size(); ++i) {
        const unsigned char c = i < description.size() ? static_cast<unsigned char>(description[i]) : ' ';
        if (std::isalnum(c)) {
            // Tokens are lowered, so a table word matches only if it is written in lower case.
            current += static_cast<char>(std::tolower(c));
            continue;
        }
        if (current == word)
            return true;
        current.clear();
    }
    return false;
}
