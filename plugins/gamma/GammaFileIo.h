#pragma once
// Reading and replacing the gamma plug-in's small per-display files.
#include <cstdint>
#include <string>
#include <vector>

namespace VMK {

// folder + "\" + the display's identity made safe as one file name + suffix: the identity
// carries the monitor's EDID serial, which may hold "\", ":" or "..".
std::wstring gammaFilePath(const std::wstring& folder, const std::wstring& uid, const wchar_t* suffix);

// Up to `maxBytes` bytes from the start of an existing file, opened without sharing. False when
// the file cannot be opened or the read fails.
bool readFileStart(const std::wstring& path, std::uint32_t maxBytes, std::vector<std::uint8_t>& bytes);

// Writes `bytes` to a new file beside `path` that then replaces it, so that a failed write
// never leaves a cut file behind. False, logged, when any step failed.
bool replaceFileWith(const std::wstring& path, const std::uint8_t* bytes, std::uint32_t size);

} // namespace VMK
