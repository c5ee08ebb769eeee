#include "SharedMemoryWriter.h"

#include "ContextMenuBlockFormat.h"

#include <DebugPrint.h>

#include <algorithm>
#include <cstring>

namespace VMK {
namespace {

using namespace ContextMenuBlock;

constexpr DWORD kCrossProcess = 1; // CRYPTPROTECTMEMORY_CROSS_PROCESS
// The most units a block may take: its generation is one byte of the header.
constexpr size_t kMaxUnits = 255;

using CryptProtectMemoryFunction = BOOL(WINAPI*)(LPVOID, DWORD, DWORD);

// CryptProtectMemory taken from Crypt32.dll at the moment of use; a missing library or entry
// point is a failure: an unprotected block would not read back for the shell extension.
BOOL protectCrossProcess(void* data, DWORD bytes)
{
    HMODULE library = LoadLibraryW(L"Crypt32.dll");
    if (!library) {
        DebugPrint(L"[SharedMemoryWriter] Crypt32.dll not loaded: %lu\n", GetLastError());
        return FALSE;
    }
    auto protect = reinterpret_cast<CryptProtectMemoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "CryptProtectMemory")));
    BOOL protectedOk = FALSE;
    if (!protect)
        DebugPrint(L"[SharedMemoryWriter] CryptProtectMemory missing: %lu\n", GetLastError());
    else
        protectedOk = protect(data, bytes, kCrossProcess);
    const DWORD error = GetLastError();
    FreeLibrary(library);
    SetLastError(error);
    return protectedOk;
}

// Holds the named mutex for the life of the object, when it could be taken.
class LockerHold {
public:
    explicit LockerHold(const std::wstring& name)
    {
        m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (!m_mutex) {
            DebugPrint(L"[SharedMemoryWriter] mutex %s not created: %lu\n", name.c_str(), GetLastError());
            return;
        }
        const DWORD waited = WaitForSingleObject(m_mutex, kLockerWaitMs);
        // An abandoned mutex is owned all the same; the checksum tells a reader about a block
        // its owner left half written.
        m_owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        if (!m_owned)
            DebugPrint(L"[SharedMemoryWriter] mutex %s not taken (%lu): nothing published\n", name.c_str(), waited);
    }
    ~LockerHold()
    {
        if (m_owned)
            ReleaseMutex(m_mutex);
        if (m_mutex)
            CloseHandle(m_mutex);
    }
    LockerHold(const LockerHold&) = delete;
    LockerHold& operator=(const LockerHold&) = delete;
    bool owned() const noexcept { return m_owned; }

private:
    HANDLE m_mutex = nullptr;
    bool m_owned = false;
};

struct PendingSection {
    std::wstring name;
    std::vector<BYTE> bytes;
};

} // namespace

SharedMemoryWriter::SharedMemoryWriter() : SharedMemoryWriter(&protectCrossProcess) {}

SharedMemoryWriter::SharedMemoryWriter(ProtectFunction protect) : m_protect(std::move(protect))
{
    if (!grow(kUnitSize))
        DebugPrint(L"[SharedMemoryWriter] no buffer: %lu\n", GetLastError());
}

SharedMemoryWriter::~SharedMemoryWriter()
{
    m_published.clear();
    if (m_memory) {
        GlobalUnlock(m_memory);
        GlobalFree(m_memory);
    }
}

bool SharedMemoryWriter::grow(size_t bytes)
{
    const size_t units = (std::max(bytes, kUnitSize) + kUnitSize - 1) / kUnitSize;
    const size_t capacity = m_capacity + units * kUnitSize;
    if (capacity > kMaxUnits * kUnitSize) {
        DebugPrint(L"[SharedMemoryWriter] a block of %lu bytes is too large\n", static_cast<unsigned long>(capacity));
        return false;
    }
    if (capacity > m_reserved && !reserve(capacity))
        return false;
    // GMEM_ZEROINIT on a reallocation leaves the added bytes to the heap; zero them here.
    std::memset(m_buffer + m_capacity, 0, capacity - m_capacity);
    m_capacity = capacity;
    return true;
}

bool SharedMemoryWriter::reserve(size_t bytes)
{
    const size_t reserved = std::min(std::max(bytes, 2 * m_reserved), kMaxUnits * kUnitSize);
    HGLOBAL memory = nullptr;
    if (!m_memory) {
        memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, reserved);
    } else {
        GlobalUnlock(m_memory);
        memory = GlobalReAlloc(m_memory, reserved, GMEM_MOVEABLE | GMEM_ZEROINIT);
    }
    if (!memory) {
        DebugPrint(L"[SharedMemoryWriter] buffer not grown to %lu bytes: %lu\n", static_cast<unsigned long>(reserved),
                   GetLastError());
        if (m_memory)
            m_buffer = static_cast<BYTE*>(GlobalLock(m_memory));
        return false;
    }
    m_memory = memory;
    m_buffer = static_cast<BYTE*>(GlobalLock(m_memory));
    if (!m_buffer)
        return false;
    m_reserved = reserved;
    return true;
}

bool SharedMemoryWriter::ensureRoom(size_t bytes)
{
    if (!m_buffer)
        return false;
    return m_capacity - m_used >= bytes || grow(bytes - (m_capacity - m_used));
}

bool SharedMemoryWriter::append(const void* bytes, size_t count)
{
    // The block is lost once a write failed (publish refuses it): later writes neither try to
    // grow it again nor log the failure again.
    if (m_writeFailed)
        return false;
    if (!ensureRoom(count)) {
        m_writeFailed = true;
        return false;
    }
    std::memcpy(m_buffer + m_used, bytes, count);
    m_used += count;
    return true;
}

void SharedMemoryWriter::reset()
{
    m_used = 0;
    m_writeFailed = false;
    if (m_buffer)
        std::memset(m_buffer, 0, m_capacity);
}

bool SharedMemoryWriter::writeUInt16(uint16_t value)
{
    const BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
    return append(bytes, sizeof bytes);
}

bool SharedMemoryWriter::writeUInt32(uint32_t value)
{
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    return append(bytes, sizeof bytes);
}

void SharedMemoryWriter::patchUInt32(size_t offset, uint32_t value)
{
    if (!m_buffer || offset + 4 > m_used)
        return;
    for (int i = 0; i < 4; ++i)
        m_buffer[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

bool SharedMemoryWriter::writeString(std::string_view utf16le)
{
    return append(utf16le.data(), utf16le.size()) && writeUInt16(0);
}

void SharedMemoryWriter::setUsed(size_t used) noexcept
{
    m_used = std::min(used, m_capacity);
}

std::vector<BYTE> SharedMemoryWriter::sealedCopy(const BYTE* plain, size_t size)
{
    std::vector<BYTE> block(plain, plain + size);
    block[size - 1] = checksumOf(block.data(), size);
    scramble(block.data(), size);
    if (!m_protect || !m_protect(block.data(), static_cast<DWORD>(size))) {
        DebugPrint(L"[SharedMemoryWriter] block not protected (%lu): nothing published\n", GetLastError());
        return {};
    }
    return block;
}

bool SharedMemoryWriter::publish(const std::wstring& name)
{
    // A block missing records it counts would read as a broken menu: keep the previous one.
    if (m_writeFailed) {
        DebugPrint(L"[SharedMemoryWriter] the block did not fit: nothing published\n");
        return false;
    }
    // The last byte carries the checksum: records must stop before it.
    if (!m_buffer || (m_used >= m_capacity && !grow(kUnitSize)))
        return false;
    const auto units = static_cast<uint8_t>(m_capacity / kUnitSize);
    std::vector<PendingSection> sections;
    if (units > 1) {
        // The grown menu first, so that the announcement never names a section not yet filled.
        sections.push_back({sectionName(name, units), sealedCopy(m_buffer, m_capacity)});
        std::vector<BYTE> announcement(kUnitSize, 0);
        std::memcpy(announcement.data(), m_buffer, kHeaderSize);
        announcement[kGenerationOffset] = units;
        announcement[kCountOffset] = 0;
        announcement[kCountOffset + 1] = 0;
        sections.push_back({name, sealedCopy(announcement.data(), announcement.size())});
    } else {
        sections.push_back({name, sealedCopy(m_buffer, m_capacity)});
    }
    for (const PendingSection& section : sections) {
        if (section.bytes.empty())
            return false;
    }

    std::vector<std::unique_ptr<SharedMemory>> published;
    {
        LockerHold locker(name + kLockerSuffix);
        if (!locker.owned())
            return false;
        for (const PendingSection& section : sections) {
            auto memory = SharedMemory::create(section.name, section.bytes.size());
            if (!memory)
                return false;
            std::memcpy(memory->view(), section.bytes.data(), section.bytes.size());
            published.push_back(std::move(memory));
        }
    }
    // The new sections exist: the previous ones may go without the block ever disappearing.
    m_published.swap(published);
    return true;
}

} // namespace VMK
