#pragma once
// Whether a capabilities string came whole: the one rule for every reader of the string, the
// display SDK's and the DDC/CI plug-in's. Real firmware gets the parentheses around and inside
// the other segments wrong ("model(W2413(HDMI)", the outer ")" left out, a stray "(" after the
// last segment), so they say nothing about a cut; what a reader cannot do without is the VCP
// list, and a string that stops before its list closes has lost codes.
#include <string_view>

enum class CapabilitiesClosure {
    CutShort,   // no VCP list, or the text stops before the list closes
    ListClosed, // the VCP list closes; a parenthesis opened before or after it is still open
    Balanced,   // the VCP list closes, and so does every parenthesis of the string
};

// The first "vcp(" (in either case) opens the list. It closes at its own ")", or where a
// segment's name followed by "(" ("mccs_ver(") stands in the list itself, as firmware that
// leaves out the list's ")" writes it. A ")" with nothing open is ignored.
CapabilitiesClosure CapabilitiesClosureOf(std::string_view text);
CapabilitiesClosure CapabilitiesClosureOf(std::wstring_view text);

// Whether the string is whole: its VCP list closes, whatever follows.
template <typename Text>
bool IsWholeCapabilities(const Text& text)
{
    return CapabilitiesClosureOf(text) != CapabilitiesClosure::CutShort;
}
