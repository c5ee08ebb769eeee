#pragma once
// The brand model name that display naming last saw of a small model ("JYT48D", "JYT42D"),
// which trims the tray menu's partition layouts. Written by builds on any thread, read by the
// tray menu on the main thread: every access takes the text's lock and copies.
#include <string>

namespace VMK {

void rememberModelName(const std::wstring& name);
// Empty until a small model has been named.
std::wstring rememberedModelName();

} // namespace VMK
