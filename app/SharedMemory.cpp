#include "SharedMemory.h"

#include <DebugPrint.h>

namespace VMK {

std::unique_ptr<SharedMemory> SharedMemory::create(const std::wstring& name, size_t size)
{
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size),
                                        name.c_str());
    if (!mapping) {
        DebugPrint(L"[SharedMemory] section %s not created: %lu\n", name.c_str(), GetLastError());
        return nullptr;
    }
    // An existing section keeps its own size; a view of `size` bytes fails when it is smaller.
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size);
    if (!view) {
        DebugPrint(L"[SharedMemory] section %s not mapped for %lu bytes: %lu\n", name.c_str(),
                   static_cast<unsigned long>(size), GetLastError());
        CloseHandle(mapping);
        return nullptr;
    }
    return std::unique_ptr<SharedMemory>(new SharedMemory(mapping, static_cast<BYTE*>(view)));
}

SharedMemory::~SharedMemory()
{
    if (!UnmapViewOfFile(m_view))
        DebugPrint(L"[SharedMemory] view not unmapped: %lu\n", GetLastError());
    CloseHandle(m_mapping);
}

} // namespace VMK
