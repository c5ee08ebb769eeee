// The global and local heaps. Both are one heap here, as they are on 32-bit Windows and later:
// a fixed block's handle is its address; a moveable block's handle stays the same while its
// bytes move, and its address is only valid while it is locked.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

constexpr UINT kMaxLockCount = 0xFF;

struct Block {
    bool moveable;
    char* data;  // null for a moveable block of no bytes (a discarded block)
    size_t size;
    UINT locks;  // moveable blocks only
};

// The moveable blocks' handles point at cells of this kind, so that no live allocation can
// have the same value as a handle.
struct HandleCell {
    char unused;
};

std::mutex& heapMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Every live block, by handle (for a fixed block, its address).
std::unordered_map<uintptr_t, Block>& blocks()
{
    static auto* table = new std::unordered_map<uintptr_t, Block>;
    return *table;
}

// The block of a handle; null, with ERROR_INVALID_HANDLE as the last error, for anything else.
Block* findBlock(HGLOBAL memory)
{
    auto found = blocks().find(reinterpret_cast<uintptr_t>(memory));
    if (found == blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &found->second;
}

char* allocateBytes(size_t bytes)
{
    // Zeroed whatever the flags say: a caller may not rely on garbage, and zero is safer.
    return static_cast<char*>(std::calloc(std::max<size_t>(bytes, 1), 1));
}

} // namespace

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes)
{
    const bool moveable = (flags & GMEM_MOVEABLE) != 0;
    char* data = moveable && bytes == 0 ? nullptr : allocateBytes(bytes);
    if (!data && !(moveable && bytes == 0)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const uintptr_t handle = moveable ? reinterpret_cast<uintptr_t>(new HandleCell) : reinterpret_cast<uintptr_t>(data);
    std::lock_guard guard(heapMutex());
    blocks()[handle] = Block{moveable, data, bytes, 0};
    return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags)
{
    std::lock_guard guard(heapMutex());
    Block* block = findBlock(memory);
    if (!block)
        return nullptr;
    if (flags & GMEM_MODIFY) {
        // Only the block's kind changes: a fixed block becomes moveable under a new handle.
        if (!(flags & GMEM_MOVEABLE) || block->moveable)
            return memory;
        Block changed = *block;
        changed.moveable = true;
        changed.locks = 0;
        blocks().erase(reinterpret_cast<uintptr_t>(memory));
        const auto handle = reinterpret_cast<uintptr_t>(new HandleCell);
        blocks()[handle] = changed;
        return reinterpret_cast<HGLOBAL>(handle);
    }
    if (bytes <= block->size && block->data) {
        block->size = bytes; // shrinks in place
        return memory;
    }
    const bool mayMove = (block->moveable && block->locks == 0) || (flags & GMEM_MOVEABLE);
    if (!mayMove) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    char* data = allocateBytes(bytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (block->data)
        std::memcpy(data, block->data, block->size);
    std::free(block->data);
    block->data = data;
    block->size = bytes;
    if (block->moveable)
        return memory;
    // A fixed block that moved has a new handle: its new address.
    Block moved = *block;
    blocks().erase(reinterpret_cast<uintptr_t>(memory));
    blocks()[reinterpret_cast<uintptr_t>(data)] = moved;
    return reinterpret_cast<HGLOBAL>(data);
}

HGLOBAL WINAPI GlobalFree(HGLOBAL memory)
{
    if (!memory)
        return nullptr;
    std::lock_guard guard(heapMutex());
    Block* block = findBlock(memory);
    if (!block)
        return memory;
    std::free(block->data);
    if (block->moveable)
        delete reinterpret_cast<HandleCell*>(memory);
    blocks().erase(reinterpret_cast<uintptr_t>(memory));
    return nullptr;
}

LPVOID WINAPI GlobalLock(HGLOBAL memory)
{
    std::lock_guard guard(heapMutex());
    Block* block = findBlock(memory);
    if (!block)
        return nullptr;
    if (!block->moveable)
        return block->data;
    if (!block->data) {
        SetLastError(ERROR_DISCARDED);
        return nullptr;
    }
    if (block->locks < kMaxLockCount)
        ++block->locks;
    return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL memory)
{
    std::lock_guard guard(heapMutex());
    Block* block = findBlock(memory);
    if (!block)
        return FALSE;
    if (!block->moveable)
        return TRUE; // a fixed block is never locked or unlocked
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

SIZE_T WINAPI GlobalSize(HGLOBAL memory)
{
    std::lock_guard guard(heapMutex());
    Block* block = findBlock(memory);
    if (!block)
        return 0;
    return block->size;
}

UINT WINAPI GlobalFlags(HGLOBAL memory)
{
    std::lock_guard guard(heapMutex());
    Block* block = findBlock(memory);
    if (!block)
        return GMEM_INVALID_HANDLE;
    return block->locks | (block->moveable && !block->data ? GMEM_DISCARDED : 0);
}

HGLOBAL WINAPI GlobalHandle(LPCVOID pointer)
{
    std::lock_guard guard(heapMutex());
    for (const auto& [handle, block] : blocks())
        if (block.data && block.data == pointer)
            return reinterpret_cast<HGLOBAL>(handle);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes)
{
    return GlobalAlloc(flags & (LMEM_MOVEABLE | LMEM_ZEROINIT), bytes);
}

HLOCAL WINAPI LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags)
{
    return GlobalReAlloc(memory, bytes, flags & (LMEM_MOVEABLE | LMEM_ZEROINIT | LMEM_MODIFY));
}

HLOCAL WINAPI LocalFree(HLOCAL memory)
{
    return GlobalFree(memory);
}

LPVOID WINAPI LocalLock(HLOCAL memory)
{
    return GlobalLock(memory);
}

BOOL WINAPI LocalUnlock(HLOCAL memory)
{
    return GlobalUnlock(memory);
}

SIZE_T WINAPI LocalSize(HLOCAL memory)
{
    return GlobalSize(memory);
}

UINT WINAPI LocalFlags(HLOCAL memory)
{
    const UINT flags = GlobalFlags(memory);
    return flags == GMEM_INVALID_HANDLE ? LMEM_INVALID_HANDLE : flags;
}
