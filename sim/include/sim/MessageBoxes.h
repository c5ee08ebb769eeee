#pragma once
// Message boxes programs show on the machine. The user's answers are scripted by a test, in
// order; a box shown with nothing scripted is answered with its default button. Every box is
// recorded with the answer it got.
#include "sim/Machine.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct MessageBoxRecord {
    uint64_t owner = 0;  // the owner window's handle value
    std::wstring text;
    std::wstring caption;
    uint32_t type = 0;   // the MB_* flags as given
    int answer = 0;      // the ID* value the program got
    uint64_t shownAtMs = 0;
};

class MessageBoxes : public Component {
public:
    explicit MessageBoxes(Machine& machine);

    // For tests: the answer (IDOK, IDYES ...) to give the next box.
    void answerNext(int answer);
    std::vector<MessageBoxRecord> shown() const;

    // For the platform: records the box and answers it with the next scripted answer, or
    // with `defaultAnswer` when none is scripted.
    int show(MessageBoxRecord box, int defaultAnswer);

private:
    Machine& machine_;
    bool echo_;
    mutable std::mutex mutex_;
    std::deque<int> answers_;
    std::vector<MessageBoxRecord> shown_;
};

} // namespace sim
