#pragma once
// The capabilities replies of one reading of a display that were not taken because their VCP
// list does not close. A back end that cuts a slow monitor's string short gives a text that
// another path, or a later attempt, gives whole; a monitor whose own string leaves its list open
// gives that same text on every path. So once every path tried has given one such text and
// nothing else, it is the monitor's string as it stands.
#include <string>

namespace VMK {

class UnclosedCapabilities {
public:
    // The back ends a reading tries, in turn.
    enum class Path { ThisBackEnd, DisplaySdk };

    // A new reading: no path tried.
    void clear() noexcept;
    // The path makes an attempt.
    void tried(Path path) noexcept;
    // A reply the path gave that was not taken (its list does not close, or it lists no code).
    void gave(Path path, const std::wstring& reply);
    // The one text every path tried has given, when each gave it and none gave another; null
    // otherwise.
    const std::wstring* agreed() const noexcept;

private:
    static unsigned bitOf(Path path) noexcept { return 1u << static_cast<unsigned>(path); }

    // The text of the first reply not taken.
    std::wstring text_;
    // A reply not taken differed from it, or was whole.
    bool differs_ = false;
    // Paths that made an attempt, and those that gave the text; one bit per Path.
    unsigned tried_ = 0;
    unsigned gave_ = 0;
};

} // namespace VMK
