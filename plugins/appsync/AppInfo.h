#pragma once
// One alternative identity of an application as the application store keeps it.
#include <string>

namespace VMK {

class AppInfo {
public:
    AppInfo() = default;
    // folder and fileName are split from the path at its last "\".
    AppInfo(std::wstring path, std::wstring name, int flag, std::wstring description);
    virtual ~AppInfo() = default;
    AppInfo(const AppInfo&) = default;
    AppInfo& operator=(const AppInfo&) = default;

    std::wstring path;        // as stored
    std::wstring folder;      // the path before its last "\"; empty without one
    std::wstring fileName;    // the path after its last "\"; the whole path without one
    std::wstring name;        // display name
    int flag = 0;             // 1 marks a packaged application
    std::wstring description; // the store's description text
};

} // namespace VMK
