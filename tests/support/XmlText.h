#pragma once
// XML documents as the text the program's files hold: UTF-8, with the declaration, no indentation.
#include <pugixml.hpp>

#include <sstream>
#include <string>

namespace test {

inline std::string xmlText(const pugi::xml_document& document)
{
    std::ostringstream text;
    document.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    return text.str();
}

inline pugi::xml_document parsedXml(const std::string& text)
{
    pugi::xml_document document;
    document.load_string(text.c_str());
    return document;
}

} // namespace test
