#pragma once
// Whole-file reads and replacing writes of application sync's files.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VMK {

// The whole of an existing file, opened for reading without sharing. False with the system's
// error code when it cannot be opened or read (a file above 64 MB counts as unreadable).
bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& bytes, DWORD& error);
// Writes the bytes to a new file beside `path` that then replaces it: a program stopped or a
// disk that fills while saving leaves the previous file as it was; another program's hold on
// the file that keeps it from being replaced is waited out for half a second. False when any
// step failed, with the system's error code of the failing step as the last error.
[[nodiscard]] bool ReplaceFileWith(const std::wstring& path, const std::vector<uint8_t>& bytes);

} // namespace VMK
