/*
 * Copies a capabilities reply into a wide string byte by byte, stopping at the reported length or
 * the first zero.
 */
#include "CapabilitiesReply.h"

namespace VMK {

std::wstring capabilitiesReplyText(const BYTE* reply, DWORD reportedLength)
{
    std::wstring text;
    if (reply == nullptr)
        return text;
    for (DWORD i = 0; i < reportedLength && reply[i] != 0; ++i)
        text.push_back(static_cast<wchar_t>(reply[i]));
    return text;
}

} // namespace VMK
