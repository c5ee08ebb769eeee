#pragma once
// A display's identity (UID): the text under which per-display settings and files are kept.
#include <string>

namespace VMK {

// "<model id> (<serial>)", with "Plug & Play Display" for a missing model id and "00000000"
// for a missing serial.
std::wstring displayUid(const std::wstring& modelId, const std::wstring& serialNumber);

// The identity as one registry-key or file-name component. The identity is built from text the
// monitor sends (EDID name, serial, model), so separators, wildcards, quotes, control characters
// and a component of dots become '_': the result can never reach outside the key or folder it is
// appended to. Use it wherever an identity becomes part of a key or path; the identity itself
// stays as displayUid() builds it.
std::wstring identityKeyComponent(const std::wstring& identity);

} // namespace VMK
