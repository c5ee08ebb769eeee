#include "sim/MessageBoxes.h"

#include "ShellEcho.h"

namespace sim {

MessageBoxes::MessageBoxes(Machine& machine) : machine_(machine), echo_(shellEchoEnabled()) {}

void MessageBoxes::answerNext(int answer)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<MessageBoxRecord> MessageBoxes::shown() const
{
    std::lock_guard lock(mutex_);
    return shown_;
}

int MessageBoxes::show(MessageBoxRecord box, int defaultAnswer)
{
    box.shownAtMs = machine_.clock().nowMs();
    {
        std::lock_guard lock(mutex_);
        box.answer = defaultAnswer;
        if (!answers_.empty()) {
            box.answer = answers_.front();
            answers_.pop_front();
        }
        shown_.push_back(box);
    }
    if (echo_)
        shellEcho(L"message box \"" + box.caption + L"\": " + box.text + L" -> " + std::to_wstring(box.answer));
    return box.answer;
}

} // namespace sim
