#pragma once
// Text that becomes one part of a registry key or a file path.
#include <string>

namespace VMK {

// `text` as one key or path component. Texts that monitors send (EDID names and serials) end
// up in keys and file names, so every character that would start another component, name a
// drive or a stream, or act as a wildcard (\ / : * ? " < > | and control characters) becomes
// '_', and so does a component made only of dots: the result stays inside the key or folder it
// is appended to.
std::wstring safePathComponent(const std::wstring& text);

} // namespace VMK
