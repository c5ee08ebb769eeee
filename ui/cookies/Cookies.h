#pragma once
// The pages' name/value store: names beginning with "this." belong to one presenter's page,
// all others to the process-wide store that is saved to "global_cookies.xml".
#include <LockedMap.h>

#include <string>

namespace VMK {

class Cookies {
public:
    virtual ~Cookies() = default;
    // True when the name addressed the process-wide store (which the caller then saves).
    bool set(const std::wstring& name, const std::wstring& value);
    // False when the name is not set.
    bool get(const std::wstring& name, std::wstring& value);

private:
    LockedMap<std::wstring, std::wstring> m_page; // this page's "this." names
};

} // namespace VMK
