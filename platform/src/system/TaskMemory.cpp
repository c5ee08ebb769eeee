// COM's task-memory allocator over the C heap.
#include <combaseapi.h>

#include <cstdlib>

LPVOID WINAPI CoTaskMemAlloc(SIZE_T size)
{
    return std::malloc(size ? size : 1);
}

LPVOID WINAPI CoTaskMemRealloc(LPVOID memory, SIZE_T size)
{
    return std::realloc(memory, size ? size : 1);
}

void WINAPI CoTaskMemFree(LPVOID memory)
{
    std::free(memory);
}
