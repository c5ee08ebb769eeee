/*
 * Reads a display configuration in two steps, first sizing the buffers and then filling them.
 * Static helpers ask Windows for a path's source name and its target's EDID ids.
 */
#include "CCD_Display_Info.h"

namespace VMK {

CCD_Display_Info::CCD_Display_Info(UINT32 flags) : m_flags(flags)
{
    UINT32 pathCount = 0;
    UINT32 modeCount = 0;
    // On failure the vectors stay empty and result() carries the error code.
    m_result = GetDisplayConfigBufferSizes(flags, &pathCount, &modeCount);
    if (m_result != ERROR_SUCCESS)
        return;
    m_paths.resize(pathCount);
    m_modes.resize(modeCount);
    // The topology is asked for exactly when the database is read.
    DISPLAYCONFIG_TOPOLOGY_ID topology{};
    // Windows accepts a topology pointer only with QDC_DATABASE_CURRENT and requires null
    // otherwise.
    m_result = QueryDisplayConfig(flags, &pathCount, m_paths.data(), &modeCount, m_modes.data(),
                                  (flags & QDC_DATABASE_CURRENT) ? &topology : nullptr);
    if (m_result != ERROR_SUCCESS) {
        m_paths.clear();
        m_modes.clear();
        return;
    }
    // The call writes back the counts it filled, which can be fewer than the sizes asked for, so
    // the vectors shrink to them.
    m_paths.resize(pathCount);
    m_modes.resize(modeCount);
}

std::wstring CCD_Display_Info::sourceName(const DISPLAYCONFIG_PATH_INFO& path)
{
    DISPLAYCONFIG_SOURCE_DEVICE_NAME request{};
    request.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
    // DisplayConfigGetDeviceInfo reads the request's type and size from the header to know what to
    // fill.
    request.header.size = sizeof(request);
    request.header.adapterId = path.sourceInfo.adapterId;
    request.header.id = path.sourceInfo.id;
    if (DisplayConfigGetDeviceInfo(&request.header) != ERROR_SUCCESS)
        return {};
    return request.viewGdiDeviceName;
}

std::optional<std::pair<UINT16, UINT16>> CCD_Display_Info::targetEdidIds(const DISPLAYCONFIG_PATH_INFO& path)
{
    DISPLAYCONFIG_TARGET_DEVICE_NAME request{};
    request.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME;
    request.header.size = sizeof(request);
    request.header.adapterId = path.targetInfo.adapterId;
    request.header.id = path.targetInfo.id;
    if (DisplayConfigGetDeviceInfo(&request.header) != ERROR_SUCCESS || !request.flags.edidIdsValid)
        return std::nullopt;
    return std::make_pair(request.edidManufactureId, request.edidProductCodeId);
}

} // namespace VMK
