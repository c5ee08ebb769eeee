#pragma once
// The application-sync plug-in's data events about the person's list beside "setting_changed":
// what became of a save, and an application taken as one already listed. The pages' view model
// turns them into notices.
#include <DataEventArgs.h>

#include <windows.h>

#include <string>

namespace VMK {

// Everything the person changed is on disk.
inline constexpr wchar_t kSaveWrittenKey[] = L"save_written";
// A change waits for a file another program holds (SaveWaitingArgs: kept beside it, or in memory
// only); it is tried again until written.
inline constexpr wchar_t kSaveWaitingKey[] = L"save_waiting";
// The system refused a save (SaveRefusedArgs tells why); the change stays in memory.
inline constexpr wchar_t kSaveRefusedKey[] = L"save_refused";
// A program added that is the same application as one listed (AppTakenArgs).
inline constexpr wchar_t kAppTakenKey[] = L"app_taken_as_listed";
// A switch or choice of the person's that the settings did not keep (SettingRefusedArgs); it
// stays as it was.
inline constexpr wchar_t kSettingRefusedKey[] = L"setting_refused";

class SaveWaitingArgs : public DataEventArgs {
public:
    explicit SaveWaitingArgs(bool inMemory) : DataEventArgs(kSaveWaitingKey), inMemory(inMemory) {}
    // The side file beside the held file could not be written either: the change is lost if the
    // program ends before the file is free.
    bool inMemory;
};

class SaveRefusedArgs : public DataEventArgs {
public:
    explicit SaveRefusedArgs(DWORD error) : DataEventArgs(kSaveRefusedKey), error(error) {}
    DWORD error; // the system's error code
};

class SettingRefusedArgs : public DataEventArgs {
public:
    SettingRefusedArgs(std::wstring setting, std::wstring value, DWORD error)
        : DataEventArgs(kSettingRefusedKey), setting(std::move(setting)), value(std::move(value)), error(error)
    {
    }
    std::wstring setting; // the registry value: "enable_appsync", "en_restore", "desktop_action"
    std::wstring value;   // what was to be written
    DWORD error;          // the settings store's reason
};

class AppTakenArgs : public DataEventArgs {
public:
    AppTakenArgs(std::wstring added, std::wstring listedName, std::wstring listedKey)
        : DataEventArgs(kAppTakenKey), added(std::move(added)), listedName(std::move(listedName)),
          listedKey(std::move(listedKey))
    {
    }
    std::wstring added;      // the program the person added
    std::wstring listedName; // the listed application's display name
    std::wstring listedKey;  // and its key (its program's path)
};

} // namespace VMK
