#pragma once
// The installation's raw data file "tw.dat" in the machine's "SourceDataFolder". Its first text,
// up to a null byte, is the panel id. The process keeps one loaded copy.
#include <windows.h>

#include <string>
#include <vector>

namespace VMK {

class SourceDataFile {
public:
    // Bytes of the record; a shorter file fills its beginning.
    static constexpr DWORD kRecordSize = 70828;

    // The process's one record, made (empty, not loaded) on first use.
    static SourceDataFile& instance();

    // Reads the file into the record. False when there is no file; false, with a log line and
    // the record unchanged, when the file cannot be read, is empty, or its panel id has no end
    // within the record. On the main thread.
    bool load();

    bool isLoaded() const noexcept { return loaded_; }
    // The panel id (8-bit text); empty before a load.
    std::string panelId() const;
    // The panel id of the process's record, loaded on first use (main thread); empty when the
    // file cannot be read.
    static std::string loadedPanelId();
    // The record's bytes, kRecordSize of them.
    const std::vector<BYTE>& record() const noexcept { return record_; }
    // Drops the loaded record: the next loadedPanelId() reads the file again.
    void forget();

private:
    SourceDataFile();

    // Why `bytes` (as read) cannot serve as the record; null when it can.
    static const wchar_t* damage(const std::vector<BYTE>& bytes, DWORD bytesRead);
    static void logRefusal(const std::wstring& path, const wchar_t* reason);

    std::vector<BYTE> record_;
    bool loaded_ = false;
};

} // namespace VMK
