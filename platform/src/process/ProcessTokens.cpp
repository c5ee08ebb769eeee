// Access tokens: the user a process runs as (GetTokenInformation with TokenUser) and the SID
// calls that tell accounts apart.
#include "ProcessTokens.h"

#include "kernel/Kernel.h"

#include <cstring>
#include <vector>

namespace {

// S-1-5-18, and the machine's one user: S-1-5-21 with the machine's three numbers and the first
// relative id Windows gives an account made at setup.
constexpr BYTE kNtAuthority[6] = {0, 0, 0, 0, 0, 5};
constexpr DWORD kLocalSystemRid = 18;
constexpr DWORD kUserRids[] = {21, 3623811015u, 3361044348u, 30300820u, 1001};
constexpr BYTE kSidRevision = 1;

std::vector<BYTE> sidBytes(const DWORD* subAuthorities, size_t count)
{
    std::vector<BYTE> bytes(8 + 4 * count);
    bytes[0] = kSidRevision;
    bytes[1] = static_cast<BYTE>(count);
    std::memcpy(bytes.data() + 2, kNtAuthority, sizeof kNtAuthority);
    std::memcpy(bytes.data() + 8, subAuthorities, 4 * count);
    return bytes;
}

class TokenObject : public win32::kernel::Object {
public:
    TokenObject(std::vector<BYTE> user, DWORD access) : user(std::move(user)), access(access) {}
    const std::vector<BYTE> user; // the SID
    const DWORD access;
};

const SID* sidOf(PSID sid)
{
    return static_cast<const SID*>(sid);
}

} // namespace

namespace win32::process {

HANDLE addTokenHandle(bool localSystem, DWORD access)
{
    std::vector<BYTE> user = localSystem ? sidBytes(&kLocalSystemRid, 1) : sidBytes(kUserRids, std::size(kUserRids));
    return kernel::addHandle(std::make_shared<TokenObject>(std::move(user), access));
}

} // namespace win32::process

BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass, LPVOID information,
                                DWORD informationLength, PDWORD returnLength)
{
    const auto object = win32::kernel::objectAs<TokenObject>(token);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(object->access & TOKEN_QUERY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (informationClass != TokenUser || !returnLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The SID follows the structure that points at it, in the caller's buffer.
    const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER) + object->user.size());
    *returnLength = needed;
    if (!information || informationLength < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* user = static_cast<TOKEN_USER*>(information);
    BYTE* sid = static_cast<BYTE*>(information) + sizeof(TOKEN_USER);
    std::memcpy(sid, object->user.data(), object->user.size());
    user->User.Sid = sid;
    user->User.Attributes = 0;
    return TRUE;
}

BOOL WINAPI IsValidSid(PSID sid)
{
    return sid && sidOf(sid)->Revision == kSidRevision && sidOf(sid)->SubAuthorityCount <= 15;
}

DWORD WINAPI GetLengthSid(PSID sid)
{
    return IsValidSid(sid) ? 8 + 4 * DWORD{sidOf(sid)->SubAuthorityCount} : 0;
}

BOOL WINAPI EqualSid(PSID sid1, PSID sid2)
{
    SetLastError(ERROR_SUCCESS);
    if (!IsValidSid(sid1) || !IsValidSid(sid2))
        return FALSE;
    const DWORD length = GetLengthSid(sid1);
    return length == GetLengthSid(sid2) && std::memcmp(sid1, sid2, length) == 0;
}

BOOL WINAPI IsWellKnownSid(PSID sid, WELL_KNOWN_SID_TYPE wellKnownSidType)
{
    if (!IsValidSid(sid) || wellKnownSidType != WinLocalSystemSid)
        return FALSE; // of the well-known accounts only LocalSystem runs processes on this machine
    std::vector<BYTE> localSystem = sidBytes(&kLocalSystemRid, 1);
    return EqualSid(sid, localSystem.data());
}
