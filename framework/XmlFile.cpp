#include "XmlFile.h"

#include "DebugPrint.h"
#include "Utf8Text.h"

#include <windows.h>

#include <sstream>
#include <string_view>
#include <vector>

namespace VMK {

namespace {

// Files the program reads are small settings files; anything far larger is not one of them.
constexpr LONGLONG kLargestFile = 16 * 1024 * 1024;
// Settings files nest a few levels. The parser builds every level before it could tell that a
// file is no settings file: a file nested two million deep took 140 MB and seconds.
constexpr size_t kDeepestNesting = 256;
// What a file may hold in place of a document and still count as an empty one.
constexpr unsigned int kDocumentWithoutElement = pugi::parse_default | pugi::parse_fragment | pugi::parse_declaration;

// A file without an element is an empty document only when it holds an XML declaration and no
// text: an empty file, or text of some other kind, is no document at all.
bool isDeclarationOnly(const std::vector<char>& bytes)
{
    pugi::xml_document fragment;
    if (fragment.load_buffer(bytes.data(), bytes.size(), kDocumentWithoutElement, pugi::encoding_auto).status !=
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

// Whether elements in the text nest deeper than `limit`, counted over its bytes without building
// anything: comments, character data, processing instructions and declarations are stepped over,
// and quoted attribute values may hold '>'. Text in an encoding of 16 or 32 bits is not counted.
bool nestsDeeperThan(const std::vector<char>& bytes, size_t limit)
{
    const std::string_view text(bytes.data(), bytes.size());
    // A file of 16- or 32-bit characters starts with '<' or a byte-order mark, either of which
    // has a zero byte among the first four; a file of 8-bit characters has none there.
    if (text.substr(0, 4).find('\0') != std::string_view::npos)
        return false;
    // The position after the first `closing` from `at`, or npos when there is none.
    const auto skipPast = [&text](size_t at, std::string_view closing) {
        const size_t end = text.find(closing, at);
        return end == std::string_view::npos ? end : end + closing.size();
    };
    size_t depth = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        const std::string_view rest = text.substr(at);
        if (rest.rfind("<!--", 0) == 0)
            at = skipPast(at + 4, "-->");
        else if (rest.rfind("<![CDATA[", 0) == 0)
            at = skipPast(at + 9, "]]>");
        else if (rest.rfind("<?", 0) == 0)
            at = skipPast(at + 2, "?>");
        else if (rest.rfind("<!", 0) == 0 || rest.rfind("</", 0) == 0) {
            if (rest[1] == '/' && depth > 0)
                --depth;
            at = skipPast(at + 2, ">");
        } else {
            char quote = '\0';
            size_t end = at + 1;
            for (; end < text.size(); ++end) {
                const char c = text[end];
                if (quote != '\0') {
                    if (c == quote)
                        quote = '\0';
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (end >= text.size())
                return false;
            if (text[end - 1] != '/' && ++depth > limit)
                return true;
            at = end + 1;
        }
        if (at == std::string_view::npos)
            return false;
    }
    return false;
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
    if (nestsDeeperThan(bytes, kDeepestNesting))
        return XmlFileLoad::Malformed;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                                               pugi::encoding_auto);
    if (wellFormedText(bytes, parsed.encoding) &&
        (parsed.status == pugi::status_ok ||
         (parsed.status == pugi::status_no_document_element && isDeclarationOnly(bytes))))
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
