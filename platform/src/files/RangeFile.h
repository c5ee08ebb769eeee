#pragma once
// A file of the machine's disk read by byte ranges: for the parts that read a file's headers
// and what they point at (resources, shortcuts) and must not read the whole of a file that can
// be gigabytes long.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace win32::files {

class RangeFile {
public:
    // Opens the regular file of a full Windows path ("C:\dir\file.exe"); nothing else, so that
    // no read waits on a pipe or a device put in a file's place.
    explicit RangeFile(std::wstring_view windowsPath);
    ~RangeFile();
    RangeFile(const RangeFile&) = delete;
    RangeFile& operator=(const RangeFile&) = delete;

    // False when there is no such file or it cannot be opened for reading.
    bool isOpen() const noexcept { return descriptor_ >= 0; }
    // Its size when it was opened, in bytes.
    uint64_t size() const noexcept { return size_; }
    // Exactly `count` bytes at `offset`; false when the file ends before them or cannot be read.
    bool read(uint64_t offset, uint8_t* into, size_t count) const;

private:
    int descriptor_ = -1;
    uint64_t size_ = 0;
};

} // namespace win32::files
