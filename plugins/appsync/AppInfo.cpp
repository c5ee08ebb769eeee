/*
 * Builds an alternative identity, splitting its path at the last backslash into folder and file
 * name; a path without a backslash is all file name.
 */
#include "AppInfo.h"

namespace VMK {

AppInfo::AppInfo(std::wstring path_, std::wstring name_, int flag_, std::wstring description_)
    : path(std::move(path_)), name(std::move(name_)), flag(flag_), description(std::move(description_))
{
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) {
        fileName = path;
    } else {
        folder = path.substr(0, slash);
        fileName = path.substr(slash + 1);
    }
}

} // namespace VMK
