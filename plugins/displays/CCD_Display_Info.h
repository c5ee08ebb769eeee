#pragma once
// One reading of a display configuration (active paths, all paths or the saved database),
// made when the object is built and kept for one step of a layout change.
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VMK {

class CCD_Display_Info {
public:
    // Reads the configuration that `flags` (QDC_*) names.
    explicit CCD_Display_Info(UINT32 flags);
    virtual ~CCD_Display_Info() = default;

    // The answer of the reading (ERROR_SUCCESS when paths and modes hold the configuration).
    LONG result() const noexcept { return m_result; }
    UINT32 flags() const noexcept { return m_flags; }
    const std::vector<DISPLAYCONFIG_PATH_INFO>& paths() const noexcept { return m_paths; }
    const std::vector<DISPLAYCONFIG_MODE_INFO>& modes() const noexcept { return m_modes; }

    // The GDI name ("\\.\DISPLAYn") of a path's source; empty when Windows does not say.
    static std::wstring sourceName(const DISPLAYCONFIG_PATH_INFO& path);
    // The EDID manufacturer and product ids of a path's target; none when the target has no
    // valid EDID ids.
    static std::optional<std::pair<UINT16, UINT16>> targetEdidIds(const DISPLAYCONFIG_PATH_INFO& path);

private:
    UINT32 m_flags;
    LONG m_result = ERROR_INVALID_PARAMETER;
    std::vector<DISPLAYCONFIG_PATH_INFO> m_paths;
    std::vector<DISPLAYCONFIG_MODE_INFO> m_modes;
};

} // namespace VMK
