#include "ContextMenuBuilder2.h"

#include "ContextMenuBlockFormat.h"

#include <DebugPrint.h>
#include <Utf16Le.h>

#include <cstdint>

namespace VMK {
namespace {

using namespace ContextMenuBlock;

constexpr uint32_t kSeparatorTextBytes = 2;

// The header's window field: a window handle's significant 32 bits, as Windows shares them
// between 32- and 64-bit processes.
uint32_t handleBits(HWND window)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

} // namespace

ContextMenuBuilder2::ContextMenuBuilder2() = default;

ContextMenuBuilder2::ContextMenuBuilder2(SharedMemoryWriter::ProtectFunction protect) : m_writer(std::move(protect)) {}

void ContextMenuBuilder2::setWindow(HWND window)
{
    std::lock_guard guard(m_lock);
    m_window = window;
}

void ContextMenuBuilder2::publishEmpty()
{
    std::lock_guard guard(m_lock);
    if (m_blockName.empty())
        return;
    startBlock();
    writeHeader(m_writer, m_window, kMenuTag, 0);
    publishBlock(m_blockName);
}

void ContextMenuBuilder2::startBlock()
{
    m_writer.reset();
    m_recordCount = 0;
}

void ContextMenuBuilder2::writeHeader(SharedMemoryWriter& writer, HWND window, const char (&tag)[4], uint16_t count)
{
    writer.writeUInt16(kHeaderKind);
    writer.writeUInt32(handleBits(window));
    writer.writeBytes(tag, sizeof tag);
    writer.writeUInt16(count);
}

size_t ContextMenuBuilder2::writePopup(SharedMemoryWriter& writer, const std::wstring& text, uint32_t entries)
{
    const size_t start = writer.used();
    writeRecord(writer, kPopupKind, text, entries, 0, kNoCommand);
    return start + kRecordEntriesOffset;
}

void ContextMenuBuilder2::writeItem(SharedMemoryWriter& writer, const std::wstring& text, uint32_t checked,
                                   uint32_t command)
{
    writeRecord(writer, kItemKind, text, 0, checked & 0xFF, command);
}

void ContextMenuBuilder2::writeSeparator(SharedMemoryWriter& writer)
{
    ++m_recordCount;
    writer.writeUInt16(kSeparatorKind);
    writer.writeUInt32(kRecordFixedSize);
    writer.writeUInt32(0);
    writer.writeUInt32(0);
    writer.writeUInt32(kSeparatorTextBytes);
    writer.writeUInt16(0);
    writer.writeUInt16(0);
    writer.writeUInt32(kNoCommand);
    writer.writeUInt32(kNoCommand);
    writer.writeUInt32(0);
}

void ContextMenuBuilder2::writeRecord(SharedMemoryWriter& writer, uint16_t kind, const std::wstring& text,
                                      uint32_t entries, uint32_t checked, uint32_t command)
{
    ++m_recordCount;
    // T is the text's byte length, whatever its length: a reader steps from record to record by it.
    const std::string bytes = EncodeUtf16Le(text);
    const auto textBytes = static_cast<uint32_t>(bytes.size());
    writer.writeUInt16(kind);
    writer.writeUInt32(kRecordFixedSize + textBytes);
    writer.writeUInt32(entries);
    writer.writeUInt32(checked);
    writer.writeUInt32(textBytes);
    writer.writeUInt16(0);
    writer.writeString(bytes);
    writer.writeUInt32(command);
    writer.writeUInt32(kind == kItemKind ? 0 : kNoCommand);
    writer.writeUInt32(0);
}

void ContextMenuBuilder2::patchEntries(SharedMemoryWriter& writer, size_t entriesOffset, uint32_t entries)
{
    writer.patchUInt32(entriesOffset, entries);
}

bool ContextMenuBuilder2::publishBlock(const std::wstring& name)
{
    m_blockName = name;
    const size_t end = m_writer.used();
    m_writer.setUsed(0);
    writeHeader(m_writer, m_window, kMenuTag, static_cast<uint16_t>(m_recordCount));
    m_writer.setUsed(end);
    const int records = m_recordCount;
    m_recordCount = 0;
    if (!m_writer.publish(name))
        return false;
    DebugPrint(L"[ContextMenu] published %d records in %lu bytes\n", records,
               static_cast<unsigned long>(m_writer.capacity()));
    return true;
}

} // namespace VMK
