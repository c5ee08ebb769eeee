#pragma once
// Reading and writing whole files on the simulated machine through the Win32 file API, as the
// product does, so that tests see the bytes the product wrote.
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// The whole file; empty when it cannot be opened or read.
std::vector<uint8_t> fileBytes(const std::wstring& path);
std::string fileText(const std::wstring& path);

// Replaces the file with these bytes; false when it cannot be written whole.
bool writeFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes);
bool writeFileText(const std::wstring& path, const std::string& text);

bool fileExists(const std::wstring& path);
// Makes the file `size` bytes long, the bytes added zero, without writing them (a large file at
// no cost); false when it cannot be opened or extended.
bool extendFile(const std::wstring& path, uint64_t size);
// The file's size; 0 when it cannot be read.
uint64_t fileSize(const std::wstring& path);

} // namespace test
