#pragma once
// What the editor model asks of the editor's toolbar and instructions tip. The model calls it
// from whichever thread drives it, outside its own lock.
namespace VMK {

class IDPEditChrome {
public:
    virtual ~IDPEditChrome() = default;

    // The pointer moved over this screen: the toolbar follows it there.
    virtual void moveToScreen(int screen) = 0;
    // Editing ended.
    virtual void hideToolbar() = 0;
    virtual void hideTip() = 0;
};

} // namespace VMK
