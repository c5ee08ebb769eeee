#pragma once
// XML documents kept in files, read through the Win32 file API in the encoding their byte-order
// mark or first bytes show (UTF-8 without one), and written in UTF-8.
#include <pugixml.hpp>

#include <cstddef>
#include <string>

namespace VMK {

// Settings files nest a few levels. The parser builds every level before it could tell that a
// file is no settings file: a file nested two million deep took 140 MB and seconds.
inline constexpr size_t kDeepestXmlNesting = 256;
// The nodes (elements, attributes, texts) a settings file may hold. The parser spends about 64
// bytes on a node, so a flat file of 16 MB of "<a/>" took 270 MB; this many cost 13 MB at most,
// so that a file at both bounds costs about three times its size (its bytes, the parser's copy,
// the nodes). Every file the program writes stays below it: the application list takes 10 nodes
// an application, the filter list 7, a partition file 5,105 with four sets of 255 zones (the most
// a layout is given), the cookies 603 (201 entries); a preset file at its caps (1,000 presets of
// 32 values) 162,002, and an export of the 1,000 colour profiles a colour mode keeps 17,001.
inline constexpr size_t kMostXmlNodes = 200'000;

enum class XmlFileLoad {
    Loaded,     // parsed; a file holding only a declaration counts as an empty document
    Missing,    // no such file (or folder)
    Unreadable, // the file exists but could not be opened or read (sharing, access)
    Malformed,  // read, but not XML: empty, text without an element, not well-formed, bytes its
                // encoding does not allow, far larger, deeper or wider than any settings file,
                // or with a document type declaration, which no settings file holds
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
