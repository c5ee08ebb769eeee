#pragma once
// Shortcut (.lnk) files in the public Shell Link binary format: the header, a target id list of
// one item, the link information with the local target path, the description, and the
// advertising data of a shortcut that Windows Installer made (a Darwin data block). The
// platform's IShellLinkW reads and writes them; tests build advertised shortcuts with it.
//
// The one item of a target id list holds the item's parsing name in UTF-16LE with its
// terminator (a shell item of this machine). A Darwin descriptor is written uncompressed:
// "{product code}feature>{component code}".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct ShellLinkFile {
    std::wstring localPath;        // the target file; empty when the link has no link information
    std::wstring itemParsingName;  // a target that is a shell item (an application's entry); empty for none
    std::wstring description;      // empty: none
    std::wstring darwinDescriptor; // empty: not advertised

    std::vector<uint8_t> bytes() const;
    // nullopt for bytes that are not a shell link or are damaged.
    static std::optional<ShellLinkFile> parse(const std::vector<uint8_t>& bytes);

    // How many bytes at a file's start tell a shell link from any other file (its header's size
    // field and class id), so that a reader looks no further into a program or a picture.
    static constexpr size_t kSignatureSize = 20;
    // Whether a file's first kSignatureSize bytes are a shell link's.
    static bool hasSignature(const uint8_t* first);
};

// The bytes of one shell item as the target id list and the platform's item id lists hold it.
std::vector<uint8_t> shellItemData(const std::wstring& parsingName);
std::optional<std::wstring> parsingNameOfItem(const uint8_t* data, size_t size);

} // namespace sim
