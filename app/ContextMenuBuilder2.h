#pragma once
// The base of the context-menu builders: the block's header and records in the writer, and the
// header-only block. Its own build writes nothing. Subclasses hold lock() around every use of
// the writer.
#include "IContextMenuBuilder.h"
#include "SharedMemoryWriter.h"

#include <mutex>
#include <string>

namespace VMK {

class ContextMenuBuilder2 : public IContextMenuBuilder {
public:
    ContextMenuBuilder2();
    // For tests: a writer with its own protection.
    explicit ContextMenuBuilder2(SharedMemoryWriter::ProtectFunction protect);

    void build() override {}
    void publishEmpty() override;
    void setWindow(HWND window) override;

protected:
    // The header's tag: "GMO" and 0, the block holding the whole menu.
    static constexpr char kMenuTag[4] = {'G', 'M', 'O', 0};

    // Header: kind 4, the window, the four tag bytes and the record count.
    void writeHeader(SharedMemoryWriter& writer, HWND window, const char (&tag)[4], uint16_t count);
    // A popup with `entries` entries; answers the offset of its entry count, for patchEntries.
    size_t writePopup(SharedMemoryWriter& writer, const std::wstring& text, uint32_t entries);
    void writeItem(SharedMemoryWriter& writer, const std::wstring& text, uint32_t checked, uint32_t command);
    void writeSeparator(SharedMemoryWriter& writer);
    // Sets the entry count of a popup written before.
    void patchEntries(SharedMemoryWriter& writer, size_t entriesOffset, uint32_t entries);
    // Gives the block its name (the first build does), rewrites the header with the records
    // written, publishes and starts the count again.
    bool publishBlock(const std::wstring& name);
    // Starts a block: zeroed buffer, no records.
    void startBlock();
    // The window for headers.
    HWND window() const noexcept { return m_window; }
    SharedMemoryWriter2& writer() noexcept { return m_writer; }
    // Serialises builds, setWindow and publishEmpty.
    std::recursive_mutex& lock() noexcept { return m_lock; }

private:
    void writeRecord(SharedMemoryWriter& writer, uint16_t kind, const std::wstring& text, uint32_t entries,
                     uint32_t checked, uint32_t command);

    std::recursive_mutex m_lock;
    std::wstring m_blockName;       // empty until the first build names the block
    int m_recordCount = 0;          // records written into the current block
    SharedMemoryWriter2 m_writer;   // the block's buffer and its publishing
    HWND m_window = nullptr;        // given by setWindow
};

} // namespace VMK
