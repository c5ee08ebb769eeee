// The machine's registry files as they are read back at boot, from a disk that may hold anything:
// a snapshot the reader accepts must also be written back as the same tree, and any journal is
// replayed onto a tree without running past its bytes.
#include "RegistryFile.h"
#include "RegistryJournal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sim::RegistryKey journalled;
    journalled.subkeys.try_emplace(L"hkey_current_user").first->second.name = L"HKEY_CURRENT_USER";
    if (sim::journalTag(data, size))
        sim::replayJournal(journalled, data + sim::kJournalHeaderSize, size - sim::kJournalHeaderSize);

    const auto snapshot = sim::decodeRegistry(std::vector<uint8_t>(data, data + size));
    if (!snapshot)
        return 0;
    const std::vector<uint8_t> written = sim::encodeRegistry(snapshot->root, snapshot->tag);
    const auto readBack = sim::decodeRegistry(written);
    if (!readBack || readBack->tag != snapshot->tag || sim::encodeRegistry(readBack->root, readBack->tag) != written)
        std::abort();
    return 0;
}
