/*
 * Makes a per-user folder under local application data whose access list grants only the current
 * user and ignores inherited entries, then creates, writes and deletes hand-off page files there.
 * The process token's SID feeds userOnlyAcl, which feeds protectedDescriptor. HandOffFolder uses
 * an inheritable list for the Pages folder and applies it again even when the folder already
 * existed. WriteHandOffFile calls HandOffFolder each time, then gives the new file its own
 * non-inheritable list and a random name, and removes the file when the write comes up short.
 */
#include "HandOffFolder.h"

#include "HandOffPage.h"
#include "server/RandomToken.h"
#include "server/RequestCheck.h"

#include <DebugPrint.h>

#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>

#include <memory>
#include <vector>

namespace browser {
namespace {

// The user this process runs as: the SID of its token, copied.
std::vector<BYTE> currentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // This first call has no buffer and only reports the size needed. On any other failure size
    // stays 0, which the check below catches.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    std::vector<BYTE> sid;
    if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        // User.Sid points into buffer, so it is copied out before buffer is freed on return. An
        // empty result means failure.
        const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        sid.resize(GetLengthSid(user));
        if (!CopySid(static_cast<DWORD>(sid.size()), sid.data(), user))
            sid.clear();
    }
    CloseHandle(token);
    return sid;
}

// An access list with one entry: everything for the user, handed down to files and folders
// made inside when `inherited`.
std::vector<BYTE> userOnlyAcl(std::vector<BYTE>& sid, bool inherited)
{
    // The SidStart field of ACCESS_ALLOWED_ACE overlaps the SID's first DWORD, hence the
    // subtraction. For a 28-byte SID: 8 + 12 - 4 + 28 = 44 bytes.
    const DWORD size = static_cast<DWORD>(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + sid.size());
    std::vector<BYTE> acl(size);
    // With the inherit flags, files and folders made inside get the same entry. A file has no
    // children, so it gets 0.
    const DWORD flags = inherited ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
    if (!InitializeAcl(reinterpret_cast<PACL>(acl.data()), size, ACL_REVISION) ||
        !AddAccessAllowedAceEx(reinterpret_cast<PACL>(acl.data()), ACL_REVISION, flags, FILE_ALL_ACCESS, sid.data()))
        return {};
    return acl;
}

// A descriptor whose access list is `acl` alone, nothing inherited from above.
bool protectedDescriptor(SECURITY_DESCRIPTOR& descriptor, std::vector<BYTE>& acl)
{
    // SE_DACL_PROTECTED keeps the parent's inheritable entries from being merged in when the
    // object is created with this descriptor.
    return InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE) &&
           SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

// Makes `path` a folder when it is not one yet; an existing one must be a plain folder, not a
// link to somewhere else.
bool makeFolder(const std::wstring& path, SECURITY_ATTRIBUTES* security)
{
    // The security attributes only take effect when the folder is newly made. An existing folder
    // keeps whatever list it had.
    if (CreateDirectoryW(path.c_str(), security))
        return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    // An existing path counts only if it is a directory and not a reparse point, such as a
    // junction or symbolic link.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

std::optional<std::wstring> HandOffFolder()
{
    wchar_t local[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE makes the local application data folder if it is missing.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, local))) {
        DebugPrint(L"[HandOffFolder] the user has no local application data folder\n");
        return std::nullopt;
    }
    std::vector<BYTE> sid = currentUserSid();
    // The list is built before any folder is touched, so nothing is created when the SID cannot be
    // read.
    std::vector<BYTE> acl = sid.empty() ? std::vector<BYTE>() : userOnlyAcl(sid, true);
    SECURITY_DESCRIPTOR descriptor{};
    if (acl.empty() || !protectedDescriptor(descriptor, acl)) {
        DebugPrint(L"[HandOffFolder] no access list for the user (%lu)\n", GetLastError());
        return std::nullopt;
    }
    std::wstring folder = local;
    // Each pass appends one level to folder. These two parents get default security and keep what
    // they inherit.
    for (const wchar_t* name : {L"Vellmark", L"TAVO Monovue"}) {
        folder += L"\\";
        folder += name;
        if (!makeFolder(folder, nullptr)) {
            DebugPrint(L"[HandOffFolder] %s cannot be made (%lu)\n", folder.c_str(), GetLastError());
            return std::nullopt;
        }
    }
    folder += L"\\Pages";
    // The descriptor applies only if Pages is created now. An existing Pages folder is handled by
    // the call below.
    SECURITY_ATTRIBUTES security{sizeof(security), &descriptor, FALSE};
    if (!makeFolder(folder, &security)) {
        DebugPrint(L"[HandOffFolder] %s cannot be made (%lu)\n", folder.c_str(), GetLastError());
        return std::nullopt;
    }
    // Whoever made it before, from now on only the user may open it.
    const DWORD status = SetNamedSecurityInfoW(folder.data(), SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                               nullptr, reinterpret_cast<PACL>(acl.data()), nullptr);
    // SetNamedSecurityInfoW returns its error code directly rather than through GetLastError, so
    // status is what gets logged.
    if (status != ERROR_SUCCESS) {
        DebugPrint(L"[HandOffFolder] %s cannot be kept to the user (%lu)\n", folder.c_str(), status);
        return std::nullopt;
    }
    return folder;
}

std::optional<std::wstring> WriteHandOffFile(const std::string& address)
{
    // The address is checked before anything touches the disk.
    if (!isPlainPageAddress(address)) {
        DebugPrint(L"[WriteHandOffFile] not the page server's address\n");
        return std::nullopt;
    }
    const std::optional<std::wstring> folder = HandOffFolder();
    if (!folder)
        return std::nullopt;
    std::vector<BYTE> sid = currentUserSid();
    // This is a second list without inherit flags, used for the file itself.
    std::vector<BYTE> acl = sid.empty() ? std::vector<BYTE>() : userOnlyAcl(sid, false);
    SECURITY_DESCRIPTOR descriptor{};
    if (acl.empty() || !protectedDescriptor(descriptor, acl))
        return std::nullopt;
    SECURITY_ATTRIBUTES security{sizeof(security), &descriptor, FALSE};
    std::wstring path;
    try {
        // randomToken may throw. Each byte of the token becomes one wide character of the name.
        const std::string name = randomToken(16);
        path = *folder + L"\\open-" + std::wstring(name.begin(), name.end()) + L".html";
    } catch (const std::exception& error) {
        DebugPrint(L"[WriteHandOffFile] no name for the file: %hs\n", error.what());
        return std::nullopt;
    }
    // CREATE_NEW fails rather than reuse an existing file of that name. Share mode 0 lets no other
    // handle open it while it is written.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DebugPrint(L"[WriteHandOffFile] %s cannot be made (%lu)\n", path.c_str(), GetLastError());
        return std::nullopt;
    }
    const std::string page = HandOffPage(address);
    DWORD written = 0;
    // A partial write counts as a failure, just like a failed call.
    const bool complete = WriteFile(file, page.data(), static_cast<DWORD>(page.size()), &written, nullptr) &&
                          written == page.size();
    // The handle is closed before any delete, since it was opened without delete sharing.
    CloseHandle(file);
    if (!complete) {
        DebugPrint(L"[WriteHandOffFile] %s could not be written\n", path.c_str());
        DeleteFileW(path.c_str());
        return std::nullopt;
    }
    return path;
}

void RemoveHandOffFile(const std::wstring& path)
{
    // An already missing file counts as removed and is not logged.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        DebugPrint(L"[RemoveHandOffFile] %s stays (%lu)\n", path.c_str(), GetLastError());
}

} // namespace browser
