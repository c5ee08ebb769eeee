/*
 * Keeps a journal of a store's changes, each with a rising mark, until a write that included it
 * succeeds, and mirrors that journal in the side file when a write fails. note() adds each change
 * and drops the ones it stands for; replay() makes the journal on a freshly read model; taken(),
 * keep() and refused() then settle it by comparing each entry's mark with the write's mark. The
 * side file is read into the journal once, lazily, until forget(). The flags m_sideOnDisk,
 * m_sideMatches and m_sideHoldsUntold decide whether that file must be written again, removed or
 * left alone.
 */
#include "WaitingChanges.h"

#include "DebugPrint.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace VMK {

namespace {

// Deep-copies the record into a document of its own, so the noted change does not follow later
// edits of the model's node.
std::shared_ptr<const pugi::xml_document> copyOf(const pugi::xml_node& record)
{
    auto document = std::make_shared<pugi::xml_document>();
    document->append_copy(record);
    return document;
}

// A later change of a key stands for the earlier ones of that key; a clear for every earlier one.
bool standsFor(const WaitingChange& next, const WaitingChange& earlier)
{
    // Example: after put a, remove b, a new put a stands for the first only, while a clear stands
    // for both; a put never stands for an earlier clear, so a clear stays ahead of the puts after
    // it.
    return next.kind == WaitingChange::Kind::Clear ||
           (earlier.kind != WaitingChange::Kind::Clear && earlier.key == next.key);
}

// The side file's changes carry no marks or displaced entries, so the ones superseded are simply
// dropped.
void dropSuperseded(std::vector<WaitingChange>& journal, const WaitingChange& next)
{
    journal.erase(std::remove_if(journal.begin(), journal.end(),
                                 [&](const WaitingChange& earlier) { return standsFor(next, earlier); }),
                  journal.end());
}

} // namespace

// The side file's changes, gathered apart: they came before this run's, which stand for them
// where they touch the same keys.
class WaitingChanges::SideFileTarget : public IChangeTarget {
public:
    void put(const std::wstring& key, const pugi::xml_node& record) override
    {
        add({WaitingChange::Kind::Put, key, copyOf(record)});
    }
    void remove(const std::wstring& key) override { add({WaitingChange::Kind::Remove, key, nullptr}); }
    void clear() override { add({WaitingChange::Kind::Clear, {}, nullptr}); }

    std::vector<WaitingChange> changes;

private:
    void add(WaitingChange change)
    {
        // After each add, the gathered changes hold at most one clear, first, then at most one put
        // or remove per key.
        dropSuperseded(changes, change);
        changes.push_back(std::move(change));
    }
};

WaitingChanges::WaitingChanges(const wchar_t* owner, std::wstring file) : m_owner(owner), m_file(std::move(file)) {}

WaitingChanges::~WaitingChanges()
{
    m_retry.end();
}

void WaitingChanges::setFile(std::wstring file)
{
    std::lock_guard guard(m_lock);
    // Setting the same name keeps the journal and what is known of its side file.
    if (file == m_file)
        return;
    // Changes noted before the store named its file are its file's.
    if (!m_file.empty())
        forget();
    // Either way the side file is not yet taken (forget() cleared the flag, or an empty name never
    // let it be set), so the next use reads the side file of the new name.
    m_file = std::move(file);
}

void WaitingChanges::setWriter(Writer writer)
{
    std::lock_guard guard(m_lock);
    m_writer = writer;
    // Stored for atExit() and also handed to the retry.
    m_retry.setWriter(std::move(writer));
}

void WaitingChanges::acceptOlderForm(OlderWaitingForm form)
{
    std::lock_guard guard(m_lock);
    m_olderForm = std::move(form);
}

std::unique_lock<std::recursive_mutex> WaitingChanges::hold()
{
    // The mutex is recursive, so a store holding it can still call put() or replay(), which lock
    // it again on the same thread.
    return std::unique_lock(m_lock);
}

void WaitingChanges::put(const std::wstring& key, const pugi::xml_node& record)
{
    note({WaitingChange::Kind::Put, key, copyOf(record)});
}

void WaitingChanges::remove(const std::wstring& key)
{
    note({WaitingChange::Kind::Remove, key, nullptr});
}

void WaitingChanges::clear()
{
    note({WaitingChange::Kind::Clear, {}, nullptr});
}

void WaitingChanges::note(WaitingChange change)
{
    std::lock_guard guard(m_lock);
    // Marks rise in the order noted. made is true at once, since the store notes a change after
    // making it on its model; kept stays false until a keep().
    Entry next{std::move(change), ++m_lastMark, true, false, {}};
    append(m_journal, std::move(next));
    // Whatever is on disk no longer holds exactly the journal, so the next keep() writes it again.
    m_sideMatches = false;
}

void WaitingChanges::append(std::vector<Entry>& journal, Entry next)
{
    // Rebuilds the journal in order. An earlier entry that next stands for leaves it: if told
    // waiting, it goes whole into next.displaced; if not, only the told entries it displaced pass
    // on. Example: put a (mark 1), keep(), put a (2), put a (3): entry 2 takes entry 1, entry 3
    // takes it from entry 2, and refused(3) gives entry 1 back.
    std::vector<Entry> kept;
    for (Entry& earlier : journal) {
        if (!standsFor(next.change, earlier.change))
            kept.push_back(std::move(earlier));
        else if (earlier.kept)
            next.displaced.push_back(std::move(earlier));
        else
            std::move(earlier.displaced.begin(), earlier.displaced.end(), std::back_inserter(next.displaced));
    }
    // next always goes last, even when it replaced an entry further ahead.
    kept.push_back(std::move(next));
    journal = std::move(kept);
}

bool WaitingChanges::takeSideFile()
{
    if (m_sideTaken)
        return true;
    // With no name there is no side file to read; false makes callers write or remove none.
    if (m_file.empty())
        return false;
    const std::wstring side = m_file + kWaitingChangesSuffix;
    SideFileTarget kept;
    // Gathered apart first, so the side file's changes can be put ahead of this run's.
    switch (readWaitingChanges(m_owner, side, m_olderForm, kept)) {
    case WaitingChangesRead::Unreadable:
        return false;
    case WaitingChangesRead::Missing:
    case WaitingChangesRead::SetAside:
        m_sideOnDisk = false;
        // No side file matches only an empty journal.
        m_sideMatches = m_journal.empty();
        break;
    case WaitingChangesRead::Taken: {
        // Read in another form, it is written in this one with the next change that waits.
        m_sideOnDisk = true;
        // What was read is on disk; it matches the journal only if this run has noted nothing yet.
        m_sideMatches = m_journal.empty();
        m_sideHoldsUntold = false;
        // An earlier run told them waiting.
        std::vector<Entry> journal;
        for (WaitingChange& change : kept.changes)
            journal.push_back({std::move(change), ++m_lastMark, false, true, {}});
        // This run's entries follow in their order, so a change of this run to a key of the side
        // file displaces that one into its list.
        for (Entry& entry : m_journal)
            append(journal, std::move(entry));
        m_journal = std::move(journal);
        break;
    }
    }
    // Also set after Missing or SetAside, so the side file is not looked for again.
    m_sideTaken = true;
    return true;
}

size_t WaitingChanges::replay(IChangeTarget& model, bool fileRead)
{
    std::lock_guard guard(m_lock);
    // An unreadable side file is tried again at a later call; this replay then makes only this
    // run's changes.
    takeSideFile();
    for (Entry& entry : m_journal) {
        const WaitingChange& change = entry.change;
        switch (change.kind) {
        case WaitingChange::Kind::Put:
            model.put(change.key, change.record->document_element());
            break;
        case WaitingChange::Kind::Remove:
            model.remove(change.key);
            break;
        case WaitingChange::Kind::Clear:
            model.clear();
            break;
        }
        // Once made, taken() may drop it when a write whose mark is at or above its own succeeds.
        entry.made = true;
    }
    m_fileRead = fileRead;
    return m_journal.size();
}

bool WaitingChanges::fileRead()
{
    std::lock_guard guard(m_lock);
    return m_fileRead;
}

WaitingChanges::Mark WaitingChanges::mark()
{
    std::lock_guard guard(m_lock);
    // Every entry noted so far has a mark at or below this one, and later notes get higher marks,
    // so a copy of the model taken now holds exactly those.
    return m_lastMark;
}

void WaitingChanges::taken(Mark mark)
{
    std::lock_guard guard(m_lock);
    // What an earlier run kept and this one never made on its model is not in the file: read
    // now, it stays in the side file.
    const bool sideKnown = takeSideFile();
    const auto before = m_journal.size();
    // Side-file entries not yet replayed stay, whatever their mark, since the write's copy did not
    // hold them.
    m_journal.erase(std::remove_if(m_journal.begin(), m_journal.end(),
                                   [mark](const Entry& entry) { return entry.made && entry.mark <= mark; }),
                    m_journal.end());
    if (m_journal.size() != before)
        m_sideMatches = false;
    // Taken too: a refusal of a later change gives none of them back.
    for (Entry& entry : m_journal) {
        entry.displaced.erase(std::remove_if(entry.displaced.begin(), entry.displaced.end(),
                                             [mark](const Entry& given) { return given.made && given.mark <= mark; }),
                              entry.displaced.end());
    }
    // Entries not made are only side-file changes awaiting a replay, so with no made one left, no
    // write is owed in this run.
    const bool madeLeft =
        std::any_of(m_journal.begin(), m_journal.end(), [](const Entry& entry) { return entry.made; });
    if (!madeLeft) {
        m_waiting = false;
        m_retry.disarm();
    }
    // An unreadable side file is not touched; one already matching needs no write.
    if (!sideKnown || m_sideMatches)
        return;
    // An empty journal removes a side file on disk, else needs nothing; with changes left, an
    // existing side file is rewritten to hold only them, but none is created here.
    if (m_journal.empty() && m_sideOnDisk)
        removeSideFile();
    else if (m_journal.empty())
        m_sideMatches = true;
    else if (m_sideOnDisk && !writeSideFile())
        DebugPrint(L"%ls: %ls could not be written again (error %lu); it may still hold changes the file has "
                   L"taken\n",
                   m_owner, (m_file + kWaitingChangesSuffix).c_str(), GetLastError());
}

SaveAnswer WaitingChanges::keep(DWORD why)
{
    std::lock_guard guard(m_lock);
    m_waiting = true;
    // Each change now counts as told waiting: a later refusal no longer drops it, so what it
    // displaced need not be given back.
    for (Entry& entry : m_journal) {
        entry.kept = true;
        entry.displaced.clear();
    }
    m_retry.arm();
    SaveAnswer answer = SaveAnswer::waiting();
    if (m_file.empty()) {
        DebugPrint(L"%ls: its file has no name yet; its changes wait in memory only\n", m_owner);
        answer = SaveAnswer::waitingInMemory();
    } else if (!takeSideFile()) {
        // Written over unread, it would lose what it keeps.
        DebugPrint(L"%ls: %ls cannot be read, so it is not written; the changes that wait for %ls are kept in "
                   L"memory only\n",
                   m_owner, (m_file + kWaitingChangesSuffix).c_str(), m_file.c_str());
        answer = SaveAnswer::waitingInMemory();
    } else if (!m_sideMatches && !m_journal.empty()) {
        if (writeSideFile()) {
            DebugPrint(L"%ls: %ls cannot take the changes yet (error %lu); they wait, kept in %ls\n", m_owner,
                       m_file.c_str(), why, (m_file + kWaitingChangesSuffix).c_str());
        } else {
            DebugPrint(L"%ls: %ls cannot take the changes yet (error %lu), nor can %ls (error %lu); they wait in "
                       L"memory only\n",
                       m_owner, m_file.c_str(), why, (m_file + kWaitingChangesSuffix).c_str(), GetLastError());
            answer = SaveAnswer::waitingInMemory();
        }
    }
    if (why != ERROR_SUCCESS)
        answer.error = why;
    return answer;
}

void WaitingChanges::refused(Mark mark)
{
    std::lock_guard guard(m_lock);
    std::vector<Entry> journal;
    bool dropped = false;
    for (Entry& entry : m_journal) {
        // Kept entries and those noted after the write's copy stay; each dropped one is replaced,
        // where it stood, by the told entries it displaced.
        if (entry.kept || entry.mark > mark) {
            journal.push_back(std::move(entry));
            continue;
        }
        dropped = true;
        std::move(entry.displaced.begin(), entry.displaced.end(), std::back_inserter(journal));
    }
    m_journal = std::move(journal);
    // Nothing dropped leaves the journal and side file as they were.
    if (!dropped)
        return;
    m_sideMatches = false;
    if (std::none_of(m_journal.begin(), m_journal.end(), [](const Entry& entry) { return entry.made; })) {
        m_waiting = false;
        m_retry.disarm();
    }
    // Kept beside the file, a refused change would be made again at the next start.
    if (!m_sideOnDisk || !m_sideHoldsUntold)
        return;
    // The journal left is what the side file must hold: when empty, the file is removed.
    if (m_journal.empty())
        removeSideFile();
    else if (!writeSideFile())
        DebugPrint(L"%ls: %ls could not be written again (error %lu); it may still hold changes %ls refused\n",
                   m_owner, (m_file + kWaitingChangesSuffix).c_str(), GetLastError(), m_file.c_str());
}

bool WaitingChanges::waiting()
{
    std::lock_guard guard(m_lock);
    return m_waiting;
}

void WaitingChanges::atExit()
{
    // Not under the lock: a retry's write under way on another thread takes it.
    m_retry.end();
    // The writer's function is copied under the lock and called after the lock is released.
    std::function<void()> write;
    {
        std::lock_guard guard(m_lock);
        if (m_waiting)
            write = m_writer.write;
    }
    if (write)
        write();
}

void WaitingChanges::forget()
{
    std::lock_guard guard(m_lock);
    m_retry.disarm();
    m_journal.clear();
    // The side-file flags return to their state before any use, so the next call reads the side
    // file again.
    m_sideTaken = false;
    m_sideOnDisk = false;
    m_sideMatches = true;
    m_sideHoldsUntold = false;
    m_waiting = false;
    m_fileRead = false;
}

std::vector<WaitingChange> WaitingChanges::journalCopy() const
{
    std::vector<WaitingChange> changes;
    // Only each entry's change: marks, flags and displaced entries are never written.
    std::transform(m_journal.begin(), m_journal.end(), std::back_inserter(changes),
                   [](const Entry& entry) { return entry.change; });
    return changes;
}

bool WaitingChanges::writeSideFile()
{
    if (!writeWaitingChanges(m_file + kWaitingChangesSuffix, journalCopy()))
        return false;
    m_sideOnDisk = true;
    m_sideMatches = true;
    // Entries no keep() has told waiting make this true, so refusing them rewrites the file.
    m_sideHoldsUntold =
        std::any_of(m_journal.begin(), m_journal.end(), [](const Entry& entry) { return !entry.kept; });
    return true;
}

void WaitingChanges::removeSideFile()
{
    const std::wstring side = m_file + kWaitingChangesSuffix;
    // A side file already gone counts as removed.
    if (DeleteFileW(side.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) {
        m_sideOnDisk = false;
        m_sideMatches = true;
        return;
    }
    // The flags still say a side file is there and does not match, so a later taken() tries again.
    DebugPrint(L"%ls: %ls, whose changes %ls has taken, could not be removed (error %lu)\n", m_owner, side.c_str(),
               m_file.c_str(), GetLastError());
}

} // namespace VMK
