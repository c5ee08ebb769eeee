#include "XmlFile.h"

#include "DebugPrint.h"
#include "Utf8Text.h"

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace VMK {

namespace {

// Files the program reads are small settings files; anything far larger is not one of them.
constexpr LONGLONG kLargestFile = 16 * 1024 * 1024;
// What a file may hold in place of a document and still count as an empty one.
constexpr unsigned int kDocumentWithoutElement = pugi::parse_default | pugi::parse_fragment | pugi::parse_declaration;

// The width and byte order of a file's characters, read from its first bytes as XML's own
// detection reads them: a byte-order mark, or '<' written in 16- or 32-bit characters. The parser
// is told this form, so that the nesting count and the parser read the same characters.
struct TextForm {
    size_t unitBytes = 1;
    bool bigEndian = false;
    // For 8-bit text the parser still reads a declared 8-bit encoding itself.
    pugi::xml_encoding encoding = pugi::encoding_auto;
};

TextForm textFormOf(const std::vector<char>& bytes)
{
    if (bytes.size() < 4)
        return {};
    const auto is = [&bytes](std::initializer_list<int> start) {
        size_t at = 0;
        for (const int expected : start)
            if (static_cast<unsigned char>(bytes[at++]) != expected)
                return false;
        return true;
    };
    if (is({0x00, 0x00, 0xFE, 0xFF}) || is({0x00, 0x00, 0x00, '<'}))
        return {4, true, pugi::encoding_utf32_be};
    if (is({0xFF, 0xFE, 0x00, 0x00}) || is({'<', 0x00, 0x00, 0x00}))
        return {4, false, pugi::encoding_utf32_le};
    if (is({0xFE, 0xFF}) || is({0x00, '<'}))
        return {2, true, pugi::encoding_utf16_be};
    if (is({0xFF, 0xFE}) || is({'<', 0x00}))
        return {2, false, pugi::encoding_utf16_le};
    return {};
}

// Text of 16- or 32-bit characters, one byte a character: ASCII as it is, any other character
// as a byte that is no markup. Markup is ASCII alone, so its nesting reads the same.
std::string narrowed(const std::vector<char>& bytes, const TextForm& form)
{
    std::string text;
    text.reserve(bytes.size() / form.unitBytes);
    for (size_t at = 0; at + form.unitBytes <= bytes.size(); at += form.unitBytes) {
        uint32_t unit = 0;
        for (size_t i = 0; i < form.unitBytes; ++i)
            unit = unit << 8 |
                   static_cast<unsigned char>(bytes[form.bigEndian ? at + i : at + form.unitBytes - 1 - i]);
        text += unit < 0x80 ? static_cast<char>(unit) : '\x80';
    }
    return text;
}

// A file without an element is an empty document only when it holds an XML declaration and no
// text: an empty file, or text of some other kind, is no document at all.
bool isDeclarationOnly(const std::vector<char>& bytes, pugi::xml_encoding encoding)
{
    pugi::xml_document fragment;
    if (fragment.load_buffer(bytes.data(), bytes.size(), kDocumentWithoutElement, encoding).status !=
        pugi::status_ok)
        return false;
    bool declared = false;
    for (const pugi::xml_node& node : fragment.children()) {
        if (node.type() == pugi::node_declaration)
            declared = true;
        else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return false;
    }
    return declared;
}

// Whether the document in the text is larger than a settings file can be: elements nested deeper
// than `deepest`, or more than `most` nodes (elements, attributes, texts and character data, what
// the parser builds), counted over its characters (one byte each) without building anything.
// Comments and processing instructions are stepped over, quoted attribute values may hold '>',
// and text of blanks alone is no node, as the parser drops it; nor is what comes before the first
// markup (a byte-order mark). A document type declaration counts as too large: the program never
// writes one, and the parser reads its internal subset by rules of its own (quoted '>', nested
// declarations and comments), so that what follows it could not be counted as the parser reads it.
bool outgrows(std::string_view text, size_t deepest, size_t most)
{
    // The position after the first `closing` from `at`, or npos when there is none.
    const auto skipPast = [&text](size_t at, std::string_view closing) {
        const size_t end = text.find(closing, at);
        return end == std::string_view::npos ? end : end + closing.size();
    };
    constexpr std::string_view kBlanks = " \t\r\n";
    size_t depth = 0;
    size_t nodes = 0;
    size_t textFrom = text.find('<');
    for (size_t at = textFrom; at != std::string_view::npos; at = text.find('<', at)) {
        // Blanks stop at the '<' at the latest, so the text is read once.
        if (text.find_first_not_of(kBlanks, textFrom) < at && ++nodes > most)
            return true;
        const std::string_view rest = text.substr(at);
        if (rest.rfind("<!--", 0) == 0)
            at = skipPast(at + 4, "-->");
        else if (rest.rfind("<![CDATA[", 0) == 0) {
            if (++nodes > most)
                return true;
            at = skipPast(at + 9, "]]>");
        } else if (rest.rfind("<?", 0) == 0)
            at = skipPast(at + 2, "?>");
        else if (rest.rfind("<!", 0) == 0)
            return true;
        else if (rest.rfind("</", 0) == 0) {
            if (depth > 0)
                --depth;
            at = skipPast(at + 2, ">");
        } else {
            // The element, and an attribute for each '=' outside quotes.
            size_t found = 1;
            char quote = '\0';
            size_t end = at + 1;
            for (; end < text.size(); ++end) {
                const char c = text[end];
                if (quote != '\0') {
                    if (c == quote)
                        quote = '\0';
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++found;
                } else if (c == '>') {
                    break;
                }
            }
            if (end >= text.size())
                return false;
            nodes += found;
            if (nodes > most || (text[end - 1] != '/' && ++depth > deepest))
                return true;
            at = end + 1;
        }
        if (at == std::string_view::npos)
            return false;
        textFrom = at;
    }
    return textFrom != std::string_view::npos && text.find_first_not_of(kBlanks, textFrom) != std::string_view::npos &&
           ++nodes > most;
}

// The parser takes bytes that are not UTF-8 as they are; a conforming reader refuses them.
bool wellFormedText(const std::vector<char>& bytes, pugi::xml_encoding encoding)
{
    return encoding != pugi::encoding_utf8 || isWellFormedUtf8(bytes.data(), bytes.size());
}

bool writeAll(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && FlushFileBuffers(file);
}

} // namespace

XmlFileLoad loadXmlFile(const std::wstring& path, pugi::xml_document& document)
{
    document.reset();
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? XmlFileLoad::Missing
                                                                              : XmlFileLoad::Unreadable;
    }
    LARGE_INTEGER size{};
    std::vector<char> bytes;
    DWORD read = 0;
    bool ok = GetFileSizeEx(file, &size);
    if (ok && size.QuadPart > kLargestFile) {
        CloseHandle(file);
        return XmlFileLoad::Malformed;
    }
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        ok = bytes.empty() ||
             (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
    }
    CloseHandle(file);
    if (!ok)
        return XmlFileLoad::Unreadable;
    const TextForm form = textFormOf(bytes);
    const bool tooLarge = form.unitBytes == 1
                              ? outgrows(std::string_view(bytes.data(), bytes.size()), kDeepestXmlNesting, kMostXmlNodes)
                              : outgrows(narrowed(bytes, form), kDeepestXmlNesting, kMostXmlNodes);
    if (tooLarge)
        return XmlFileLoad::Malformed;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, form.encoding);
    if (wellFormedText(bytes, parsed.encoding) &&
        (parsed.status == pugi::status_ok ||
         (parsed.status == pugi::status_no_document_element && isDeclarationOnly(bytes, form.encoding))))
        return XmlFileLoad::Loaded;
    document.reset();
    return XmlFileLoad::Malformed;
}

bool setXmlFileAside(const wchar_t* owner, const std::wstring& path)
{
    const std::wstring aside = path + L".bad";
    if (MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DebugPrint(L"%ls: %ls is not a file it can read; it was moved to %ls\n", owner, path.c_str(), aside.c_str());
        return true;
    }
    DebugPrint(L"%ls: %ls is not a file it can read and could not be moved aside (error %lu)\n", owner, path.c_str(),
               GetLastError());
    return false;
}

bool saveXmlFile(const pugi::xml_document& document, const std::wstring& path, unsigned int flags)
{
    std::ostringstream text;
    document.save(text, "", flags, pugi::encoding_utf8);
    const std::wstring fresh = path + L".new";
    const HANDLE file =
        CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool written = writeAll(file, text.str());
    CloseHandle(file);
    if (written && MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // The caller reports why the save failed, not why the clean-up did.
    const DWORD error = GetLastError();
    DeleteFileW(fresh.c_str());
    SetLastError(error);
    return false;
}

} // namespace VMK
