#pragma once
// One published section of named shared memory: the file mapping and its view, kept open so
// that the section outlives any reader's handle until the program publishes the next one.
#include <windows.h>

#include <memory>
#include <string>

namespace VMK {

class SharedMemory {
public:
    // Creates (or opens) the page-file section `name` of `size` bytes and maps all of it for
    // writing. Null, logged, when either fails or an existing section is smaller than `size`.
    static std::unique_ptr<SharedMemory> create(const std::wstring& name, size_t size);
    // Unmaps the view and closes the mapping.
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    BYTE* view() const noexcept { return m_view; }

private:
    SharedMemory(HANDLE mapping, BYTE* view) : m_mapping(mapping), m_view(view) {}

    HANDLE m_mapping;   // the section's handle
    BYTE* m_view;       // the whole section, writable
};

} // namespace VMK
