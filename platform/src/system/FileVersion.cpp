// Version resources of the machine's files: GetFileVersionInfo(Size)W and VerQueryValueW.
#include <windows.h>

#include "modules/ModuleTable.h"
#include "files/Paths.h"

#include <sim/VersionInfo.h>

#include <cstring>

namespace {

// The file's version block in the program's form (texts as WCHAR strings); nullopt with the
// Windows error set when the file has none.
std::optional<std::vector<uint8_t>> versionBlock(LPCWSTR fileName)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    DWORD error = ERROR_SUCCESS;
    const auto path = win32::files::fullPath(fileName, error);
    if (!path) {
        SetLastError(error);
        return std::nullopt;
    }
    bool exists = false, valid = false;
    const auto resources = win32::modules::readResources(*path, sim::ResourceFile::Keep::Version, exists, valid);
    if (!exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    if (!valid) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return std::nullopt;
    }
    if (!resources->version()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return std::nullopt;
    }
    std::vector<uint8_t> block = resources->version()->encode(sizeof(wchar_t));
    if (block.size() > 0xFFFF) {
        // The block's length field is 16 bits wide; a longer block could not be walked.
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    return block;
}

} // namespace

DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    const auto block = versionBlock(fileName);
    return block ? static_cast<DWORD>(block->size()) : 0;
}

BOOL WINAPI GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto block = versionBlock(fileName);
    if (!block)
        return FALSE;
    // A short buffer would hold a block whose lengths point past its end.
    if (size < block->size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block->data(), block->size());
    return TRUE;
}

BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length)
{
    if (!block || !subBlock || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    const size_t size = bytes[0] | (bytes[1] << 8);
    const auto found = sim::VersionInfo::find(bytes, size, sizeof(wchar_t), subBlock);
    if (!found) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    *buffer = const_cast<uint8_t*>(bytes + found->offset);
    if (length)
        *length = static_cast<UINT>(found->length);
    return TRUE;
}
