/*
 * Scripts and records file dialogs. answerNext and cancelNext queue answers, which takeAnswer
 * hands out oldest first. opened records each dialog as it appears, and closed marks the newest
 * open record of its window with the chosen path. Echoing to the shell happens before the mutex is
 * taken.
 */
#include "sim/FileDialogs.h"

#include "ShellEcho.h"

namespace sim {

FileDialogs::FileDialogs(Machine& machine) : machine_(machine), echo_(shellEchoEnabled()) {}

void FileDialogs::answerNext(std::wstring path)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(FileDialogAnswer{std::move(path)});
}

void FileDialogs::cancelNext()
{
    std::lock_guard lock(mutex_);
    answers_.push_back(FileDialogAnswer{std::nullopt});
}

void FileDialogs::setFileNameField(FileNameField field)
{
    std::lock_guard lock(mutex_);
    fileNameField_ = field;
}

FileNameField FileDialogs::fileNameField() const
{
    std::lock_guard lock(mutex_);
    return fileNameField_;
}

std::vector<FileDialogRecord> FileDialogs::shown() const
{
    std::lock_guard lock(mutex_);
    return shown_;
}

std::vector<FileDialogRecord> FileDialogs::openDialogs() const
{
    std::lock_guard lock(mutex_);
    std::vector<FileDialogRecord> open;
    for (const FileDialogRecord& dialog : shown_) {
        if (dialog.open)
            open.push_back(dialog);
    }
    return open;
}

void FileDialogs::opened(FileDialogRecord dialog)
{
    dialog.shownAtMs = machine_.clock().nowMs();
    dialog.open = true;
    // Cleared so that a record passed in with a choice still starts open and unanswered.
    dialog.chosen.reset();
    if (echo_)
        shellEcho(std::wstring(dialog.save ? L"save" : L"open") + L" dialog \"" + dialog.title + L"\" in " +
                  dialog.initialFolder);
    std::lock_guard lock(mutex_);
    shown_.push_back(std::move(dialog));
}

// nullopt means nothing is queued, unlike a queued answer without a path, which stands for cancel.
std::optional<FileDialogAnswer> FileDialogs::takeAnswer()
{
    std::lock_guard lock(mutex_);
    if (answers_.empty())
        return std::nullopt;
    FileDialogAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void FileDialogs::closed(uint64_t window, std::optional<std::wstring> chosen)
{
    if (echo_)
        shellEcho(L"file dialog -> " + (chosen ? *chosen : std::wstring(L"cancelled")));
    std::lock_guard lock(mutex_);
    // Searched newest first, so the latest open record of a reused window handle is the one
    // closed. An unknown window changes nothing.
    for (auto dialog = shown_.rbegin(); dialog != shown_.rend(); ++dialog) {
        if (dialog->window == window && dialog->open) {
            dialog->open = false;
            dialog->chosen = std::move(chosen);
            return;
        }
    }
}

} // namespace sim
