#pragma once
// The user at the confirmation page of a display-mode change: answers keep (1) or restore, and
// what the page was shown with.
#include <DisplaySettingConfirmation.h>

#include <string>
#include <vector>

namespace test {

struct ShownConfirmation {
    std::wstring page;
    VMK::HtmlMessageBox::Style style;
    unsigned long threadId;   // the thread that ran the dialog
    unsigned long long atMs;  // machine time
};

class ConfirmationFake {
public:
    // The answer every following dialog gives: 1 keeps the new mode.
    static void answer(INT_PTR result);
    static std::vector<ShownConfirmation> shown();
};

} // namespace test
