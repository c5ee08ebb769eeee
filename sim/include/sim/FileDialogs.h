#pragma once
// The Open and Save As dialogs programs show on the machine. A test scripts the user's answers
// in order: a path typed into the dialog's file-name field and confirmed, or Cancel. A dialog
// takes the next answer when it opens, and again each time it refuses one (a file that must
// exist and does not, an overwrite the user declines), as a user tries again; a dialog with no
// answer scripted stays open until someone answers its window. Every dialog is recorded with
// what the program asked for and how it ended.
#include "sim/Machine.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// One entry of the dialog's file types: what the user reads and the pattern it stands for.
struct FileTypeFilter {
    std::wstring description;
    std::wstring pattern;
    bool operator==(const FileTypeFilter&) const = default;
};

struct FileDialogRecord {
    uint64_t window = 0;          // the dialog's handle value
    uint64_t owner = 0;           // the owner window's handle value, 0 without one
    bool save = false;            // Save As, or else Open
    std::wstring title;           // as shown: the program's, or the system's "Open"/"Save As"
    std::vector<FileTypeFilter> filters;
    uint32_t filterIndex = 0;     // 1-based, as the program chose it
    uint32_t flags = 0;           // the OFN_* flags as given
    std::wstring initialFolder;
    std::wstring initialName;     // what the file-name field held when the dialog opened
    std::wstring defaultExtension;
    uint64_t shownAtMs = 0;
    bool open = true;             // still shown
    std::optional<std::wstring> chosen; // the path the program got; nullopt while open or cancelled
};

// Where a dialog takes its file name: the classic dialog's edit control (edt1), or the
// Explorer-style dialog's combo box of recent names with its edit inside (cmb13).
enum class FileNameField { edit, comboBox };

// One scripted answer: a path, or Cancel.
struct FileDialogAnswer {
    std::optional<std::wstring> path; // nullopt: Cancel
};

class FileDialogs : public Component {
public:
    explicit FileDialogs(Machine& machine);

    // For tests: the user types `path` into the next dialog's file-name field and presses OK.
    void answerNext(std::wstring path);
    // For tests: the user presses Cancel in the next dialog.
    void cancelNext();
    // For tests: the file-name field of the dialogs opened from now on (the classic one at first).
    void setFileNameField(FileNameField field);
    FileNameField fileNameField() const;
    std::vector<FileDialogRecord> shown() const;
    // The dialogs open now, oldest first.
    std::vector<FileDialogRecord> openDialogs() const;

    // For the platform: a dialog opened (the record's time is set here).
    void opened(FileDialogRecord dialog);
    // The next scripted answer, taken; nullopt when none is scripted.
    std::optional<FileDialogAnswer> takeAnswer();
    // The dialog `window` closed, with the chosen path or none (cancelled).
    void closed(uint64_t window, std::optional<std::wstring> chosen);

private:
    Machine& machine_;
    bool echo_;
    mutable std::mutex mutex_;
    std::deque<FileDialogAnswer> answers_;
    FileNameField fileNameField_ = FileNameField::edit;
    std::vector<FileDialogRecord> shown_;
};

} // namespace sim
