#pragma once
// XML documents kept in files, read through the Win32 file API in the encoding their byte-order
// mark or first bytes show (UTF-8 without one), and written in UTF-8.
#include <pugixml.hpp>

#include <string>

namespace VMK {

enum class XmlFileLoad {
    Loaded,     // parsed; a file holding only a declaration counts as an empty document
    Missing,    // no such file (or folder)
    Unreadable, // the file exists but could not be opened or read (sharing, access)
    Malformed,  // read, but not XML: empty, text without an element, not well-formed, bytes its
                // encoding does not allow, or far larger, deeper or wider than any settings file
};

XmlFileLoad loadXmlFile(const std::wstring& path, pugi::xml_document& document);

// Moves a file its reader cannot use to `path` + ".bad" (replacing an older one there), so that
// the defaults saved next do not destroy what the user or support may still mend, and logs it
// under `owner`; false, also logged, when the file could not be moved.
bool setXmlFileAside(const wchar_t* owner, const std::wstring& path);

// Writes the document in UTF-8 without indentation, with its declaration, to a file beside
// `path` that then replaces `path`: a failed write leaves the older file whole and no new file
// beside it. `flags` are the XML library's output flags (by default one line, without breaks).
// On failure GetLastError() tells why.
bool saveXmlFile(const pugi::xml_document& document, const std::wstring& path,
                 unsigned int flags = pugi::format_raw);

} // namespace VMK
