/*
 * Tracks which paths tried and which gave the same unclosed text in one reading. clear() starts
 * each reading, and each path calls tried() before gave().
 */
#include "UnclosedCapabilities.h"

#include <CapabilitiesClosure.h>

namespace VMK {

void UnclosedCapabilities::clear() noexcept
{
    text_.clear();
    differs_ = false;
    tried_ = gave_ = 0;
}

void UnclosedCapabilities::tried(Path path) noexcept
{
    tried_ |= bitOf(path);
}

void UnclosedCapabilities::gave(Path path, const std::wstring& reply)
{
    // A whole string, or a second text unlike the first, spoils the agreement for the rest of the
    // reading.
    if (IsWholeCapabilities(reply) || (gave_ != 0 && reply != text_)) {
        differs_ = true;
        return;
    }
    text_ = reply;
    gave_ |= bitOf(path);
}

const std::wstring* UnclosedCapabilities::agreed() const noexcept
{
    return !differs_ && gave_ != 0 && gave_ == tried_ ? &text_ : nullptr;
}

} // namespace VMK
