#pragma once
// The keeper of one store file's waiting changes. Every change the person makes to the store (a
// record put under its key, a record removed, the whole store cleared) is noted here as it is
// made, in order, and stays until a write of the file that included it succeeds. When the file
// cannot take it (another program holds it, it is read-only, the disk is full), keep() writes
// every change that waits to the side file "<file>.pending" at once, whole, before the store
// tells the person that the change waits: neither an exit nor a killed process loses it. The
// next load of the store, in this run or the next, makes the changes on the file as it reads
// then (replay), deletions and clears included, and the store's next write takes them. Only that
// write removes the side file: a run that never loaded the store leaves what it keeps.
//
// While changes wait, the keeper has the store's write tried again every 3 s on the store's own
// thread, and once more at exit (atExit). A store keeps one keeper per file (a store with a file
// per display, one per path).
//
// A store's part, with `changes` its keeper:
//   a change:  { auto held = changes.hold(); <change the model>; changes.put(key, record); }
//   a load:    { auto held = changes.hold(); <model := the file as read>; changes.replay(model, read); }
//              and, when the replay made changes on a file that was read, a write;
//   a write:   when !changes.fileRead(), a load first (still held: return changes.keep(error));
//              { auto held = changes.hold(); mark = changes.mark(); <copy the model>; }
//              <write the copy>; written: changes.taken(mark); held: answer changes.keep(error);
//              refused, with the model taken back to the file: changes.refused(mark), then a load.
// Any thread; hold() keeps loads, replays and writes' copies from coming between a change of the
// model and its note.
#include "IChangeTarget.h"
#include "SaveAnswer.h"
#include "WaitingChangesFile.h"
#include "WaitingChangesRetry.h"

#include <pugixml.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace VMK {

class WaitingChanges {
public:
    using Writer = WaitingChangesWriter;
    // Changes noted up to a point: a write's copy holds every change up to its mark.
    using Mark = uint64_t;

    // `owner` names the store in the log; `file` is the store's file (may be set later).
    explicit WaitingChanges(const wchar_t* owner, std::wstring file = {});
    // Ends the retry, waiting for a write it runs on another thread.
    ~WaitingChanges();
    WaitingChanges(const WaitingChanges&) = delete;
    WaitingChanges& operator=(const WaitingChanges&) = delete;

    // The store's file from now on. Changes noted for another file are forgotten.
    void setFile(std::wstring file);
    // Where the retry and the exit run the store's write.
    void setWriter(Writer writer);
    // A side file an earlier version wrote in another form is taken once through `form`.
    void acceptOlderForm(OlderWaitingForm form);

    // The keeper's lock (re-entrant), for a store's change of its model with its note, or a load
    // with its replay.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> hold();

    // The person's changes, noted once made on the store's model. A later change of a key stands
    // for the earlier ones, and a clear for everything before it.
    void put(const std::wstring& key, const pugi::xml_node& record);
    void remove(const std::wstring& key);
    void clear();

    // At a load, with `model` holding the file as just read (`fileRead`), or what stands in for
    // it when the file could not be read: makes every waiting change on it in order, those the
    // side file keeps first (read at the first use). The number of changes made: a store whose
    // file was read writes it when it is not 0.
    size_t replay(IChangeTarget& model, bool fileRead = true);
    // Whether the changes were last made on the file as read (a write now keeps what it holds);
    // false before the first load, and while the last load could not read the file.
    bool fileRead();

    Mark mark();
    // A write that holds every change up to `mark` succeeded: those are no longer waiting; with
    // none left, the side file is removed and the retry stops.
    void taken(Mark mark);
    // The file could not take the changes (`why`: the system's error): every change that waits
    // is written to the side file unless it holds them already, and the retry runs. The answer
    // for the person: waiting, or waiting in memory only when the side file could not be written.
    SaveAnswer keep(DWORD why);
    // A write that holds every change up to `mark` was refused, and the person told so: the
    // changes it held that no keep() told waiting are no longer noted (a load then makes only the
    // rest on the file as read); one of them that stood for a change told waiting gives it back.
    void refused(Mark mark);
    // Whether changes wait for a write that keep() was told failed.
    bool waiting();

    // At exit, on the store's thread: no retry any more, and one last write when changes wait.
    // What it cannot write stays in the side file for the next run.
    void atExit();
    // Forgets the changes in memory and stops the retry, as a new run starts: the side file is
    // taken again at the next use.
    void forget();

private:
    struct Entry {
        WaitingChange change;
        Mark mark = 0;
        bool made = false; // made on the store's model (read from the side file: not until a replay)
        bool kept = false; // told waiting (a keep() came since it was noted, or it is from the side file)
        // Changes told waiting that this one, not told yet, stands for: given back if its write is
        // refused.
        std::vector<Entry> displaced;
    };
    // The journal as a target: what an earlier run kept, before the changes of this run.
    class SideFileTarget;

    void note(WaitingChange change);
    // Adds `next` to `journal` in place of the changes it stands for.
    static void append(std::vector<Entry>& journal, Entry next);
    // Reads the side file into the journal once; false while it exists and cannot be read.
    bool takeSideFile();
    std::vector<WaitingChange> journalCopy() const;
    bool writeSideFile();
    void removeSideFile();

    const wchar_t* m_owner;
    std::recursive_mutex m_lock; // guards everything below
    std::wstring m_file;
    std::vector<Entry> m_journal; // in the order made
    Mark m_lastMark = 0;
    OlderWaitingForm m_olderForm;
    Writer m_writer;
    bool m_sideTaken = false;   // the side file was read (or found missing, or set aside)
    bool m_sideOnDisk = false;  // as far as the keeper knows, a side file exists
    bool m_sideMatches = true;  // the side file holds exactly the journal (or none is there and none needed)
    bool m_sideHoldsUntold = false; // the side file may hold changes no keep() told waiting
    bool m_waiting = false;     // keep() was told of a failed write that no write has made good since
    bool m_fileRead = false;
    WaitingChangesRetry m_retry;
};

} // namespace VMK
