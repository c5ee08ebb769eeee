#pragma once
// Internal to the memory area: the memory behind a section. A named section is a POSIX
// shared-memory object named after the machine's root folder and the section's name, so every
// real process of one machine that opens the name sees the same bytes. Its first page is a
// header with the section's size and the processes that hold it; the section's bytes follow.
// The last process to let go removes it, and a segment whose holders have all died counts as
// gone, as a section does on Windows when its last handle and view are closed.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace win32::memory {

class SharedSegment {
public:
    // Where the section's bytes start within the segment: after the header, at an offset that
    // is a multiple of every host page size, so that views map at page offsets.
    static constexpr uint64_t kDataOffset = 0x10000;

    struct Result {
        std::shared_ptr<SharedSegment> segment;
        bool existed = false; // an existing section was opened (its size kept)
        DWORD error = ERROR_SUCCESS;
    };

    // Opens the named section when a live process holds it, else creates it with `size` bytes.
    static Result openOrCreate(const std::wstring& name, uint64_t size, DWORD protect);
    // Opens the named section; ERROR_FILE_NOT_FOUND when no live process holds it.
    static Result open(const std::wstring& name);
    // A section without a name, shared only through handles of this process.
    static Result createAnonymous(uint64_t size, DWORD protect);

    ~SharedSegment();
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    uint64_t size() const noexcept { return size_; }
    // The page protection the section was created with (PAGE_READONLY, PAGE_READWRITE ...).
    DWORD protect() const noexcept { return protect_; }
    int descriptor() const noexcept { return descriptor_; }

    // Lets go of every segment this process still holds; runs once as the process exits.
    static void releaseAllAtExit();

private:
    SharedSegment(std::string hostName, int descriptor, uint64_t size, DWORD protect);
    // open() with this process's table and the machine-wide lock held.
    static Result openHeld(const std::string& name, const std::string& host);
    void release();

    std::string hostName_; // empty for an anonymous section
    int descriptor_;
    uint64_t size_;
    DWORD protect_;
    bool released_ = false;
};

} // namespace win32::memory
