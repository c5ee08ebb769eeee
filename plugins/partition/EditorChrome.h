#pragma once
// The editor model's view of the process's toolbar and tip. The model may call from the
// dispatcher's thread (a hide that ends editing); the windows belong to the overlays' window
// thread, so a call from elsewhere is posted to them rather than made across threads.
#include "IDPEditChrome.h"

namespace VMK {

class EditorChrome : public IDPEditChrome {
public:
    static EditorChrome& process();

    void moveToScreen(int screen) override;
    void hideToolbar() override;
    void hideTip() override;

private:
    EditorChrome() = default;
};

} // namespace VMK
