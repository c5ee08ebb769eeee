#pragma once
// Program files of the machine (its resource format) whose code takes as much room as a test
// asks for, without the test writing it: the code is a hole in the file, so that a program of
// gigabytes costs the host's disk nothing.
#include <sim/ResourceFile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// The file's resources with the program's code before them, as one entry of `codeBytes` of a
// type the machine does not read; false when the file cannot be written.
bool writeProgramFile(const std::wstring& path, const sim::ResourceFile& resources, uint64_t codeBytes);
// A resource file of one icon of that size and colour and a version resource whose one
// translation (US English, Unicode) has the file description.
sim::ResourceFile programResources(uint16_t iconSize, uint32_t iconColor, const std::wstring& description);
// Writes the bytes at `offset` of the file, which grows (with a hole, when `offset` lies past
// its end) to hold them; false when they cannot be written.
bool writeFileAt(const std::wstring& path, uint64_t offset, const std::vector<uint8_t>& bytes);

} // namespace test
