#include "SourceDataFile.h"

#include "DebugPrint.h"

#include "SettingsBuffer.h"

#include <algorithm>

namespace VMK {

namespace {

// Closes a file handle when the scope ends.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle()
    {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

} // namespace

SourceDataFile& SourceDataFile::instance()
{
    static SourceDataFile file;
    return file;
}

SourceDataFile::SourceDataFile() : record_(kRecordSize, 0) {}

std::string SourceDataFile::panelId() const
{
    const auto end = std::find(record_.begin(), record_.end(), 0);
    return std::string(record_.begin(), end);
}

std::string SourceDataFile::loadedPanelId()
{
    SourceDataFile& data = instance();
    if (!data.isLoaded())
        data.load();
    return data.panelId();
}

void SourceDataFile::forget()
{
    record_.assign(kRecordSize, 0);
    loaded_ = false;
}

bool SourceDataFile::load()
{
    SettingsBuffer* settings = GetSettingsBuffer();
    if (!ReadProductString(HKEY_LOCAL_MACHINE, L"SourceDataFolder", settings->sourceDataFolder)) {
        return false;
    }
    const std::wstring path = std::wstring(settings->sourceDataFolder) + L"\\tw.dat";
    const FileHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return false;
    }
    std::vector<BYTE> bytes(kRecordSize, 0);
    DWORD bytesRead = 0;
    if (!ReadFile(file.get(), bytes.data(), kRecordSize, &bytesRead, nullptr)) {
        const DWORD error = GetLastError();
        const std::wstring reason = L"cannot be read (error " + std::to_wstring(error) + L")";
        logRefusal(path, reason.c_str());
        return false;
    }
    if (const wchar_t* reason = damage(bytes, bytesRead)) {
        logRefusal(path, reason);
        return false;
    }
    record_.swap(bytes);
    loaded_ = true;
    return true;
}

const wchar_t* SourceDataFile::damage(const std::vector<BYTE>& bytes, DWORD bytesRead)
{
    if (bytesRead == 0) {
        return L"is empty";
    }
    // A short file leaves zeros behind its end, so only a full record can lack the null byte.
    if (std::find(bytes.begin(), bytes.end(), 0) == bytes.end()) {
        return L"has no end to its panel id";
    }
    return nullptr;
}

void SourceDataFile::logRefusal(const std::wstring& path, const wchar_t* reason)
{
    DebugPrint(L"[SourceDataFile::load] %s %s; data file refused\n", path.c_str(), reason);
}

} // namespace VMK
