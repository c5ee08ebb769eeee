// The user's mouse and keyboard on the simulated desktop: which window a point falls on, the
// move and size loop a press on a simulated program's frame starts, and handing the rest of
// the input to the program.
#include "sim/Desktop.h"
#include "sim/HeldKeys.h"
#include "sim/Keyboard.h"
#include "sim/WindowFrame.h"

#include <algorithm>

namespace sim {
namespace {

// Window styles, as Windows numbers them.
constexpr uint32_t kDisabled = 0x08000000;
constexpr uint32_t kExTransparent = 0x00000020;
constexpr uint32_t kExLayered = 0x00080000;
constexpr uint32_t kExNoActivate = 0x08000000;

bool holds(const Rect& rect, int32_t x, int32_t y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// A window the pointer can land on; a layered window that lets the mouse through is skipped,
// as Windows skips it.
bool takesPointer(const DesktopWindow& window, int32_t x, int32_t y)
{
    const bool clickThrough = (window.exStyle & kExLayered) && (window.exStyle & kExTransparent);
    return window.visible && !window.messageOnly && !clickThrough && holds(window.rect, x, y);
}

bool sizesLeft(int32_t part)
{
    return part == framePart::kLeft || part == framePart::kTopLeft || part == framePart::kBottomLeft;
}
bool sizesRight(int32_t part)
{
    return part == framePart::kRight || part == framePart::kTopRight || part == framePart::kBottomRight;
}
bool sizesTop(int32_t part)
{
    return part == framePart::kTop || part == framePart::kTopLeft || part == framePart::kTopRight;
}
bool sizesBottom(int32_t part)
{
    return part == framePart::kBottom || part == framePart::kBottomLeft || part == framePart::kBottomRight;
}

} // namespace

void Desktop::setForegroundLockEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    foregroundLockEnabled_ = enabled;
}

bool Desktop::foregroundLockEnabled() const
{
    std::lock_guard lock(mutex_);
    return foregroundLockEnabled_;
}

uint32_t Desktop::windowFromPoint(int32_t x, int32_t y) const
{
    std::lock_guard lock(mutex_);
    return windowFromPointLocked(x, y);
}

uint32_t Desktop::windowFromPointLocked(int32_t x, int32_t y) const
{
    const auto topLevel = std::find_if(order_.begin(), order_.end(), [&](uint32_t handle) {
        const DesktopWindow& window = windows_.at(handle);
        return window.isTopLevel() && takesPointer(window, x, y);
    });
    if (topLevel == order_.end())
        return 0;
    // A child holding the point takes it from its parent; a disabled child leaves it there.
    uint32_t found = *topLevel;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (uint32_t handle : order_) {
            const DesktopWindow& window = windows_.at(handle);
            if (window.parent == found && !(window.style & kDisabled) && takesPointer(window, x, y)) {
                found = handle;
                deeper = true;
                break;
            }
        }
    }
    return found;
}

bool Desktop::offerToProgram(const PointerInput& input)
{
    DesktopListener* target = listener();
    return target && target->pointerInput(input);
}

void Desktop::pointerMoved(int32_t x, int32_t y)
{
    std::vector<WinEventRecord> events;
    PointerInput input{PointerInput::Kind::Move, MouseButton::Left, x, y, 0};
    bool inLoop = false;
    {
        std::lock_guard lock(mutex_);
        if (moveSize_ && !find(moveSize_->window))
            moveSize_.reset(); // the window went during the drag
        if (moveSize_) {
            inLoop = true;
            DesktopWindow& window = *find(moveSize_->window);
            // Windows does not move a maximised or minimised window by its caption.
            if (window.showState == ShowState::Normal)
                moveWindowLocked(window, loopRectLocked(*moveSize_, x, y), events);
        } else {
            input.window = windowFromPointLocked(x, y);
        }
    }
    // The loop holds the mouse: nothing reaches the program while it runs.
    if (!inLoop)
        offerToProgram(input);
    raise(events);
}

void Desktop::buttonPressed(MouseButton button, int32_t x, int32_t y)
{
    PointerInput input{PointerInput::Kind::Press, button, x, y, 0};
    {
        std::lock_guard lock(mutex_);
        if (moveSize_)
            return;
        input.window = windowFromPointLocked(x, y);
    }
    if (offerToProgram(input))
        return;
    std::vector<WinEventRecord> events;
    const std::optional<DisplayState> displays = displaysNow();
    {
        std::lock_guard lock(mutex_);
        pressSimulatedLocked(button, x, y, input.window, displays, events);
    }
    raise(events);
}

void Desktop::buttonReleased(MouseButton button, int32_t x, int32_t y)
{
    std::vector<WinEventRecord> events;
    PointerInput input{PointerInput::Kind::Release, button, x, y, 0};
    bool inLoop = false;
    {
        std::lock_guard lock(mutex_);
        if (moveSize_ && !find(moveSize_->window))
            moveSize_.reset();
        if (moveSize_) {
            inLoop = true;
            if (button == MouseButton::Left) {
                events.push_back(eventFor(WinEvent::SystemMoveSizeEnd, *find(moveSize_->window)));
                moveSize_.reset();
            }
        } else {
            input.window = windowFromPointLocked(x, y);
        }
    }
    if (!inLoop)
        offerToProgram(input);
    raise(events);
}

void Desktop::pressSimulatedLocked(MouseButton button, int32_t x, int32_t y, uint32_t target,
                                   const std::optional<DisplayState>& displays, std::vector<WinEventRecord>& events)
{
    const DesktopWindow* pressed = find(target);
    const DesktopWindow* topLevel = pressed;
    while (topLevel && topLevel->parent)
        topLevel = find(topLevel->parent);
    // Only simulated programs are left to the desktop; the program's own windows are its own.
    if (!topLevel || processes_.count(topLevel->processId) == 0)
        return;
    if (!(topLevel->exStyle & kExNoActivate))
        setForegroundLocked(topLevel->handle, events);
    if (button != MouseButton::Left || pressed != topLevel)
        return;
    const int32_t part = hitTest(*topLevel, x, y);
    const bool sizing = part >= framePart::kLeft && part <= framePart::kBottomRight;
    if (part != framePart::kCaptionHit && !sizing)
        return;
    // The window's own track sizes replace the system's; where the two it gives disagree, the
    // minimum wins, as Windows resolves them.
    const Size minTrack = topLevel->minTrack.value_or(kDefaultMinTrack);
    const Size maxTrack = topLevel->maxTrack.value_or(
        defaultMaxTrack((displays ? displays->virtualScreen() : std::nullopt).value_or(screen_)));
    moveSize_ = MoveSizeLoop{topLevel->handle, part, x, y, topLevel->rect, minTrack,
                             Size{std::max(maxTrack.width, minTrack.width), std::max(maxTrack.height, minTrack.height)}};
    events.push_back(eventFor(WinEvent::SystemMoveSizeStart, *topLevel));
}

Rect Desktop::loopRectLocked(const MoveSizeLoop& loop, int32_t x, int32_t y) const
{
    const int32_t dx = x - loop.startX;
    const int32_t dy = y - loop.startY;
    Rect rect = loop.startRect;
    if (loop.part == framePart::kCaptionHit)
        return Rect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    // The dragged edges follow the pointer within the track sizes; the opposite ones stay.
    const Size& least = loop.minTrack;
    const Size& most = loop.maxTrack;
    if (sizesLeft(loop.part))
        rect.left = std::clamp(rect.left + dx, rect.right - most.width, rect.right - least.width);
    if (sizesRight(loop.part))
        rect.right = std::clamp(rect.right + dx, rect.left + least.width, rect.left + most.width);
    if (sizesTop(loop.part))
        rect.top = std::clamp(rect.top + dy, rect.bottom - most.height, rect.bottom - least.height);
    if (sizesBottom(loop.part))
        rect.bottom = std::clamp(rect.bottom + dy, rect.top + least.height, rect.top + most.height);
    return rect;
}

void Desktop::pressKey(uint32_t virtualKey)
{
    HeldKeys& keys = machine_.component<HeldKeys>();
    const bool wasDown = keys.isDown(virtualKey);
    keys.press(virtualKey);
    const Keyboard& layout = machine_.component<Keyboard>();
    const KeyInput input{virtualKey, layout.scanCodeOf(virtualKey).value_or(0), layout.isExtended(virtualKey), true,
                         wasDown};
    if (DesktopListener* target = listener())
        target->keyInput(input);
}

void Desktop::releaseKey(uint32_t virtualKey)
{
    machine_.component<HeldKeys>().release(virtualKey);
    const Keyboard& layout = machine_.component<Keyboard>();
    // A release always follows the key being down, as Windows reports it.
    const KeyInput input{virtualKey, layout.scanCodeOf(virtualKey).value_or(0), layout.isExtended(virtualKey), false,
                         true};
    if (DesktopListener* target = listener())
        target->keyInput(input);
}

} // namespace sim
