// Registered window messages and window-class atoms: one table per session, shared by every
// real process on the machine root, so that two processes agree on the number of a message
// name. The table is a file of the session folder, appended under an exclusive file lock:
// one record per name, a 16-bit length followed by the name in UTF-16LE.
#include "WindowManager.h"

#include <sim/Machine.h>
#include <sim/Text.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace win32::window {
namespace {

constexpr UINT kFirstAtom = 0xC000;
constexpr UINT kLastAtom = 0xFFFF;

std::mutex g_tableMutex;

struct LockedTable {
    int fd = -1;
    LockedTable()
    {
        const std::filesystem::path path = sim::Machine::current().root() / "session" / "atoms";
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0)
            std::fprintf(stderr, "platform: cannot open the session atom table %s: %s\n", path.c_str(),
                         std::strerror(errno));
    }
    ~LockedTable()
    {
        if (fd >= 0)
            ::close(fd);
    }

    std::vector<std::wstring> read() const
    {
        std::vector<uint8_t> bytes;
        uint8_t chunk[4096];
        ssize_t got;
        off_t offset = 0;
        while ((got = ::pread(fd, chunk, sizeof chunk, offset)) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + got);
            offset += got;
        }
        std::vector<std::wstring> names;
        size_t at = 0;
        while (at + 2 <= bytes.size()) {
            const size_t units = bytes[at] | size_t{bytes[at + 1]} << 8;
            if (at + 2 + units * 2 > bytes.size())
                break; // a torn tail is ignored and overwritten by the next name
            names.push_back(sim::fromUtf16le(bytes.data() + at + 2, units * 2));
            at += 2 + units * 2;
        }
        return names;
    }

    bool append(const std::vector<std::wstring>& existing, const std::wstring& name) const
    {
        off_t end = 0;
        for (const std::wstring& known : existing)
            end += static_cast<off_t>(2 + sim::toUtf16le(known).size());
        const std::vector<uint8_t> text = sim::toUtf16le(name);
        std::vector<uint8_t> record{static_cast<uint8_t>(text.size() / 2), static_cast<uint8_t>(text.size() / 2 >> 8)};
        record.insert(record.end(), text.begin(), text.end());
        return ::pwrite(fd, record.data(), record.size(), end) == static_cast<ssize_t>(record.size());
    }
};

} // namespace

UINT registerAtom(const std::wstring& name)
{
    std::lock_guard guard(g_tableMutex);
    LockedTable table;
    if (table.fd < 0) {
        SetLastError(ERROR_CANTOPEN);
        return 0;
    }
    const std::vector<std::wstring> names = table.read();
    for (size_t i = 0; i < names.size(); ++i) {
        if (sim::equalsNoCase(names[i], name))
            return kFirstAtom + static_cast<UINT>(i);
    }
    if (kFirstAtom + names.size() > kLastAtom) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (!table.append(names, name)) {
        SetLastError(ERROR_CANTWRITE);
        return 0;
    }
    return kFirstAtom + static_cast<UINT>(names.size());
}

std::optional<std::wstring> atomName(UINT atom)
{
    if (atom < kFirstAtom || atom > kLastAtom)
        return std::nullopt;
    std::lock_guard guard(g_tableMutex);
    LockedTable table;
    if (table.fd < 0)
        return std::nullopt;
    const std::vector<std::wstring> names = table.read();
    if (atom - kFirstAtom >= names.size())
        return std::nullopt;
    return names[atom - kFirstAtom];
}

} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

UINT WINAPI RegisterWindowMessageW(LPCWSTR name)
{
    // Atom names are at most 255 characters.
    if (!name || !*name || std::wcslen(name) > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerAtom(name);
}

UINT WINAPI RegisterWindowMessageA(LPCSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring wide = sim::fromUtf8(name);
    return RegisterWindowMessageW(wide.c_str());
}
