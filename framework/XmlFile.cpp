#include "XmlFile.h"

#include <windows.h>

#include <sstream>
#include <vector>

namespace VMK {

namespace {

// Files the program reads are small settings files; anything far larger is not one of them.
constexpr LONGLONG kLargestFile = 16 * 1024 * 1024;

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
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= kLargestFile;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        ok = bytes.empty() ||
             (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
    }
    CloseHandle(file);
    if (!ok)
        return XmlFileLoad::Unreadable;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                                               pugi::encoding_utf8);
    if (parsed.status == pugi::status_ok || parsed.status == pugi::status_no_document_element)
        return XmlFileLoad::Loaded;
    document.reset();
    return XmlFileLoad::Malformed;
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
