/*
 * Reads and changes the Windows display configuration through the CCD calls. queryConfig() fills
 * the shared m_paths and m_modes with the active paths and their modes under m_lock. Most
 * operations read the configuration first, locate a display's path with findPath() (by monitor
 * EDID ids on a shared adapter, otherwise by the source mode at the display's desktop position),
 * edit the cached arrays and write them back with applyCached(). applyLayout() instead builds new
 * path and mode arrays, validates and applies them, and tries to restore the starting
 * configuration on failure. getPathInfo() uses the arrays as last read.
 */
#include "DisplayTopology.h"

#include "CCD_Display_Info.h"
#include "DisplayId.h"

#include <map>
#include <set>
#include <tuple>

namespace VMK {

namespace {

// Length of the EDID base block requested from getEdid().
constexpr DWORD kEdidSize = 128;

DISPLAYCONFIG_ROTATION rotationOf(int rotation)
{
    // Any other value, including unknown ones, falls back to no rotation.
    switch (rotation) {
    case DISPLAYCONFIG_ROTATION_ROTATE90:
    case DISPLAYCONFIG_ROTATION_ROTATE180:
    case DISPLAYCONFIG_ROTATION_ROTATE270: return static_cast<DISPLAYCONFIG_ROTATION>(rotation);
    default: return DISPLAYCONFIG_ROTATION_IDENTITY;
    }
}

// Turned by a quarter: the desktop is as wide as the monitor is tall.
bool isQuarterTurn(DISPLAYCONFIG_ROTATION rotation)
{
    return rotation == DISPLAYCONFIG_ROTATION_ROTATE90 || rotation == DISPLAYCONFIG_ROTATION_ROTATE270;
}

bool samePosition(const POINTL& a, const POINTL& b)
{
    return a.x == b.x && a.y == b.y;
}

// A source of one adapter, as a path names it.
using SourceKey = std::tuple<DWORD, LONG, UINT32>;

SourceKey sourceKeyOf(const DISPLAYCONFIG_PATH_INFO& path)
{
    return {path.sourceInfo.adapterId.LowPart, path.sourceInfo.adapterId.HighPart, path.sourceInfo.id};
}

bool sameAdapter(const LUID& a, const LUID& b)
{
    return a.LowPart == b.LowPart && a.HighPart == b.HighPart;
}

// The source side of a path of a new layout: the source of `path` with a source mode of the
// entry's size and position appended to `modes` (a copy of the path's own source mode when it
// has one, so the colour format stays).
DISPLAYCONFIG_PATH_SOURCE_INFO layoutSource(const DISPLAYCONFIG_PATH_INFO& path,
                                            const std::vector<DISPLAYCONFIG_MODE_INFO>& pathModes,
                                            const DisplayPathInfo& entry, std::vector<DISPLAYCONFIG_MODE_INFO>& modes)
{
    DISPLAYCONFIG_MODE_INFO mode{};
    const UINT32 index = path.sourceInfo.modeInfoIdx;
    // The path's source mode is copied when the index points at one, so its pixel format is kept;
    // otherwise a new source mode is built for the path's adapter and source at 32 bits per pixel.
    if (index < pathModes.size() && pathModes[index].infoType == DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE) {
        mode = pathModes[index];
    } else {
        mode.infoType = DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE;
        mode.id = path.sourceInfo.id;
        mode.adapterId = path.sourceInfo.adapterId;
        mode.sourceMode.pixelFormat = DISPLAYCONFIG_PIXELFORMAT_32BPP;
    }
    mode.sourceMode.width = static_cast<UINT32>(entry.width);
    mode.sourceMode.height = static_cast<UINT32>(entry.height);
    mode.sourceMode.position = POINTL{entry.x, entry.y};
    DISPLAYCONFIG_PATH_SOURCE_INFO source = path.sourceInfo;
    // The returned source points at the mode appended next, so `modes` must keep its order
    // afterwards.
    source.modeInfoIdx = static_cast<UINT32>(modes.size());
    modes.push_back(mode);
    return source;
}

} // namespace

bool DisplayTopology::readConfig()
{
    // A failed query is tried once more; because a failure clears both arrays, the second attempt
    // sizes them anew from the buffer counts.
    return queryConfig() == ERROR_SUCCESS || queryConfig() == ERROR_SUCCESS;
}

LONG DisplayTopology::queryConfig()
{
    MapLock::Guard guard(m_lock);
    UINT32 pathCount = 0;
    UINT32 modeCount = 0;
    // Only sizes the arrays; the query itself says whether the configuration could be read.
    std::ignore = GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount);
    // The arrays keep their storage when the counts match; otherwise they are zeroed to the new
    // counts.
    if (pathCount != m_paths.size() || modeCount != m_modes.size()) {
        m_paths.assign(pathCount, DISPLAYCONFIG_PATH_INFO{});
        m_modes.assign(modeCount, DISPLAYCONFIG_MODE_INFO{});
    }
    const LONG result =
        QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, m_paths.data(), &modeCount, m_modes.data(), nullptr);
    if (result != ERROR_SUCCESS) {
        m_paths.clear();
        m_modes.clear();
        return result;
    }
    // QueryDisplayConfig writes back how many entries it filled, so the arrays are trimmed and
    // later loops see only filled entries.
    m_paths.resize(pathCount);
    m_modes.resize(modeCount);
    return result;
}

std::optional<POINTL> DisplayTopology::desktopPosition(const DisplayInfo& record)
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if (!EnumDisplaySettingsW(record.adapterName.c_str(), ENUM_CURRENT_SETTINGS, &mode))
        return std::nullopt;
    // The source's place on the virtual desktop, as its current mode reports it; this is compared
    // with the positions in the configuration's source modes.
    return mode.dmPosition;
}

std::optional<DisplayTopology::EdidIds> DisplayTopology::edidIdsOf(DWORD displayId)
{
    EdidBlock edid{};
    if (!m_displays.getEdid(displayId, edid.data(), kEdidSize))
        return std::nullopt;
    return edidIdsIn(edid);
}

DisplayTopology::EdidIds DisplayTopology::edidIdsIn(const EdidBlock& edid)
{
    // Reads the little-endian 16-bit values at bytes 8–9 and 10–11, the EDID manufacturer and
    // product codes. Example: bytes 0x10, 0xAC, 0x34, 0x12 give (0xAC10, 0x1234).
    return std::make_pair(static_cast<UINT16>(edid[8] | edid[9] << 8), static_cast<UINT16>(edid[10] | edid[11] << 8));
}

std::optional<size_t> DisplayTopology::sourceModeOf(const DISPLAYCONFIG_PATH_INFO& path, const Modes& modes)
{
    const UINT32 index = path.sourceInfo.modeInfoIdx;
    // The index must be in range and point at a source mode; a target mode index gives no answer.
    if (index >= modes.size() || modes[index].infoType != DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE)
        return std::nullopt;
    return index;
}

std::optional<size_t> DisplayTopology::findPath(const DisplayInfo& record, const Paths& paths, const Modes& modes)
{
    // EDID ids are fetched only for displays that share an adapter, the only ones matched by
    // monitor.
    return findPath(record, record.sharesAdapter ? edidIdsOf(static_cast<DWORD>(record.displayId)) : std::nullopt,
                    paths, modes);
}

std::optional<size_t> DisplayTopology::findPath(const DisplayInfo& record, const std::optional<EdidIds>& edidIds,
                                                const Paths& paths, const Modes& modes)
{
    // On a shared adapter, the first path whose target monitor has the same EDID ids is taken;
    // without a match the search falls back to position.
    if (record.sharesAdapter && edidIds) {
        for (size_t p = 0; p < paths.size(); ++p)
            if (CCD_Display_Info::targetEdidIds(paths[p]) == edidIds)
                return p;
    }
    const std::optional<POINTL> position = desktopPosition(record);
    if (!position)
        return std::nullopt;
    // Only the first source mode at that position is considered: if no path uses it, there is no
    // answer, even if a later mode stands there too.
    for (size_t m = 0; m < modes.size(); ++m) {
        if (modes[m].infoType != DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE || !samePosition(modes[m].sourceMode.position, *position))
            continue;
        for (size_t p = 0; p < paths.size(); ++p)
            if (paths[p].sourceInfo.modeInfoIdx == m)
                return p;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<size_t> DisplayTopology::pathOfDisplay(DWORD display, DisplayInfo& record)
{
    if (!m_displays.getDisplayInfo(display, record))
        return std::nullopt;
    return findPath(record, m_paths, m_modes);
}

DWORD DisplayTopology::displayOfPath(const DISPLAYCONFIG_PATH_INFO& path)
{
    // Works backwards from path to record; a path without a source mode gives 0.
    const std::optional<size_t> source = sourceModeOf(path, m_modes);
    if (!source)
        return 0;
    const POINTL position = m_modes[*source].sourceMode.position;
    std::list<DisplayInfo> active;
    // Each call fetches the active records and asks Windows for each one's desktop position.
    m_displays.getActiveDisplayInfos(active);
    DWORD first = 0;
    for (const DisplayInfo& record : active) {
        const DWORD id = static_cast<DWORD>(record.displayId);
        const std::optional<POINTL> at = desktopPosition(record);
        if (!at || !samePosition(*at, position))
            continue;
        if (!record.sharesAdapter)
            return id;
        // The members of a clone group stand at the same place; the monitor tells them apart.
        if (first == 0)
            first = id;
        const auto ids = edidIdsOf(id);
        if (ids && CCD_Display_Info::targetEdidIds(path) == ids)
            return id;
    }
    // With no EDID match, the answer is the first shared-adapter display at the path's position,
    // or 0 when no display stands there.
    return first;
}

void DisplayTopology::setOutputTechnologies(DisplaySnapshot& snapshot)
{
    MapLock::Guard guard(m_lock);
    // A configuration that cannot be read leaves no path: every record then answers -1.
    std::ignore = queryConfig();
    for (auto& [id, record] : snapshot.records) {
        const auto edid = snapshot.edids.find(id);
        // The ids come from the snapshot's EDID map rather than through IDisplay; a record with no
        // entry there is matched by position only.
        const std::optional<EdidIds> ids =
            edid != snapshot.edids.end() ? std::optional<EdidIds>(edidIdsIn(edid->second)) : std::nullopt;
        const std::optional<size_t> path = findPath(record, ids, m_paths, m_modes);
        record.outputTechnology = path ? static_cast<std::int32_t>(m_paths[*path].targetInfo.outputTechnology) : -1;
    }
}

LONG DisplayTopology::applyCached()
{
    // Writes the cached arrays back as they stand; callers edit them after readConfig() while
    // holding m_lock.
    return SetDisplayConfig(static_cast<UINT32>(m_paths.size()), m_paths.data(), static_cast<UINT32>(m_modes.size()),
                            m_modes.data(), kApplySupplied);
}

LONG DisplayTopology::setPrimary(DWORD display)
{
    MapLock::Guard guard(m_lock);
    // Answers 1 when the configuration cannot be read and ERROR_NOT_FOUND when the display has no
    // path; otherwise it returns SetDisplayConfig's result.
    if (!readConfig())
        return 1;
    DisplayInfo record;
    const std::optional<size_t> path = pathOfDisplay(display, record);
    if (!path)
        return ERROR_NOT_FOUND;
    const std::optional<size_t> primary = sourceModeOf(m_paths[*path], m_modes);
    if (!primary)
        return 1;
    const POINTL offset = m_modes[*primary].sourceMode.position;
    // A display at the origin is already primary, so nothing is applied and 1 is answered.
    if (offset.x == 0 && offset.y == 0)
        return 1;
    for (size_t m = 0; m < m_modes.size(); ++m) {
        if (m_modes[m].infoType != DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE)
            continue;
        POINTL& position = m_modes[m].sourceMode.position;
        // Every source moves by the same offset, so the layout is kept. Example: the chosen
        // display at (1920, 0) and another at (0, 0) become (0, 0) and (-1920, 0).
        position = m == *primary ? POINTL{0, 0} : POINTL{position.x - offset.x, position.y - offset.y};
    }
    return applyCached();
}

LONG DisplayTopology::clone()
{
    MapLock::Guard guard(m_lock);
    // No arrays are passed, so Windows chooses the clone topology itself; the cache is not
    // touched.
    return SetDisplayConfig(0, nullptr, 0, nullptr, SDC_APPLY | SDC_TOPOLOGY_CLONE);
}

LONG DisplayTopology::extend()
{
    MapLock::Guard guard(m_lock);
    return SetDisplayConfig(0, nullptr, 0, nullptr, SDC_APPLY | SDC_TOPOLOGY_EXTEND);
}

LONG DisplayTopology::setRotation(DWORD display, int rotation)
{
    MapLock::Guard guard(m_lock);
    if (!readConfig())
        return 1;
    DisplayInfo record;
    if (!m_displays.getDisplayInfo(display, record))
        return ERROR_NOT_FOUND;
    const DISPLAYCONFIG_ROTATION turned = rotationOf(rotation);

    // A clone group shows one desktop: all its paths turn together.
    std::vector<size_t> paths;
    // On a shared adapter, every path whose source stands at the display's desktop position is
    // turned; if that position cannot be read, no path is found and ERROR_NOT_FOUND is answered.
    if (record.sharesAdapter) {
        if (const std::optional<POINTL> position = desktopPosition(record)) {
            for (size_t p = 0; p < m_paths.size(); ++p) {
                const std::optional<size_t> source = sourceModeOf(m_paths[p], m_modes);
                if (source && samePosition(m_modes[*source].sourceMode.position, *position))
                    paths.push_back(p);
            }
        }
    } else if (const std::optional<size_t> path = findPath(record, m_paths, m_modes)) {
        paths.push_back(*path);
    }
    if (paths.empty())
        return ERROR_NOT_FOUND;

    // Turning between landscape and portrait swaps the desktop's width and height.
    std::set<size_t> resized;
    for (const size_t p : paths) {
        const std::optional<size_t> source = sourceModeOf(m_paths[p], m_modes);
        // Width and height are swapped only when the turn crosses between landscape and portrait,
        // and only once per source mode, since paths of one clone group may share it. Example:
        // 1920x1080 turned from none to 90 becomes 1080x1920; turned from 90 to 270 it stays.
        if (source && isQuarterTurn(m_paths[p].targetInfo.rotation) != isQuarterTurn(turned) &&
            resized.insert(*source).second) {
            DISPLAYCONFIG_SOURCE_MODE& mode = m_modes[*source].sourceMode;
            std::swap(mode.width, mode.height);
        }
        m_paths[p].targetInfo.rotation = turned;
    }
    return applyCached();
}

LONG DisplayTopology::getRotation(DWORD display, int& rotation)
{
    MapLock::Guard guard(m_lock);
    if (!readConfig())
        return 1;
    DisplayInfo record;
    const std::optional<size_t> path = pathOfDisplay(display, record);
    if (!path)
        return ERROR_NOT_FOUND;
    // Reported in the DISPLAYCONFIG_ROTATION numbering, which setRotation() accepts back.
    rotation = static_cast<int>(m_paths[*path].targetInfo.rotation);
    return ERROR_SUCCESS;
}

LONG DisplayTopology::setPosition(DWORD display, LONG x, LONG y)
{
    MapLock::Guard guard(m_lock);
    if (!readConfig())
        return 1;
    // (0, 0) is refused with 1 because that place belongs to the primary display; moving the
    // primary itself is refused below.
    if (x == 0 && y == 0)
        return 1;
    DisplayInfo record;
    const std::optional<size_t> path = pathOfDisplay(display, record);
    if (!path)
        return ERROR_NOT_FOUND;
    const std::optional<size_t> source = sourceModeOf(m_paths[*path], m_modes);
    if (!source)
        return 1;
    // Only this source's mode moves; the other displays keep their places.
    POINTL& position = m_modes[*source].sourceMode.position;
    // The primary display stays where it is.
    if (position.x == 0 && position.y == 0)
        return 1;
    position = POINTL{x, y};
    return applyCached();
}

LONG DisplayTopology::getPathInfo(DWORD displayId, DisplayPathInfo& info)
{
    MapLock::Guard guard(m_lock);
    DisplayInfo record;
    // Values below the display-id range are refused rather than resolved.
    if (!isDisplayId(displayId) || !m_displays.getDisplayInfo(displayId, record))
        return ERROR_NOT_FOUND;
    // Works on m_paths and m_modes as left by the last read; this method does not query the
    // configuration itself.
    const std::optional<size_t> path = findPath(record, m_paths, m_modes);
    if (!path)
        return ERROR_NOT_FOUND;
    const DISPLAYCONFIG_PATH_INFO& found = m_paths[*path];
    const std::optional<size_t> source = sourceModeOf(found, m_modes);
    const UINT32 target = found.targetInfo.modeInfoIdx;
    if (!source || target >= m_modes.size())
        return 1;
    // Width and height come from the target's active signal size, the monitor side, not from the
    // source mode.
    const DISPLAYCONFIG_2DREGION& size = m_modes[target].targetMode.targetVideoSignalInfo.activeSize;
    info.sourceId = static_cast<std::int32_t>(found.sourceInfo.id);
    info.displayId = static_cast<std::int32_t>(displayId);
    info.x = m_modes[*source].sourceMode.position.x;
    info.y = m_modes[*source].sourceMode.position.y;
    info.width = static_cast<std::int32_t>(size.cx);
    info.height = static_cast<std::int32_t>(size.cy);
    info.rotation = static_cast<std::int32_t>(found.targetInfo.rotation);
    return ERROR_SUCCESS;
}

LONG DisplayTopology::getPathInfos(std::list<DisplayPathInfo>& infos)
{
    MapLock::Guard guard(m_lock);
    if (!readConfig())
        return 1;
    infos.clear();
    for (const DISPLAYCONFIG_PATH_INFO& path : m_paths) {
        const std::optional<size_t> source = sourceModeOf(path, m_modes);
        const UINT32 target = path.targetInfo.modeInfoIdx;
        // Paths that are inactive, that lack a source mode, or whose target index is not a target
        // mode are left out; 1 is answered when none remain.
        if (!(path.flags & DISPLAYCONFIG_PATH_ACTIVE) || !source || target >= m_modes.size() ||
            m_modes[target].infoType != DISPLAYCONFIG_MODE_INFO_TYPE_TARGET)
            continue;
        const DISPLAYCONFIG_2DREGION& size = m_modes[target].targetMode.targetVideoSignalInfo.activeSize;
        DisplayPathInfo info;
        info.sourceId = static_cast<std::int32_t>(path.sourceInfo.id);
        // May be 0 when no active record stands at the path's position.
        info.displayId = static_cast<std::int32_t>(displayOfPath(path));
        info.x = m_modes[*source].sourceMode.position.x;
        info.y = m_modes[*source].sourceMode.position.y;
        info.width = static_cast<std::int32_t>(size.cx);
        info.height = static_cast<std::int32_t>(size.cy);
        info.rotation = static_cast<std::int32_t>(path.targetInfo.rotation);
        info.scaling = static_cast<std::int32_t>(path.targetInfo.scaling);
        infos.push_back(info);
    }
    return infos.empty() ? 1 : ERROR_SUCCESS;
}

std::optional<DISPLAYCONFIG_PATH_INFO> DisplayTopology::storedPath(const DisplayInfo& record,
                                                                   DISPLAYCONFIG_MODE_INFO& targetMode)
{
    // Reads the configuration Windows stores as current in its database, which can include
    // monitors that have no active path now.
    const CCD_Display_Info stored(QDC_DATABASE_CURRENT);
    if (stored.result() != ERROR_SUCCESS)
        return std::nullopt;
    const auto ids = edidIdsOf(static_cast<DWORD>(record.displayId));
    // The high word of the display id; for example, 0x20005 gives 2.
    const int monitorNumber = static_cast<int>(static_cast<DWORD>(record.displayId) >> 16);
    // Of the source's paths to a monitor of this make, the first; or the one whose place among
    // the source's paths is the display's monitor number, when there is such a later one.
    std::optional<size_t> chosen;
    int place = 0;
    for (size_t p = 0; p < stored.paths().size(); ++p) {
        const DISPLAYCONFIG_PATH_INFO& path = stored.paths()[p];
        if (CCD_Display_Info::sourceName(path) != record.adapterName)
            continue;
        const int here = place++;
        if (CCD_Display_Info::targetEdidIds(path) != ids)
            continue;
        // `place` counts every path of the source, matching or not. Example: with source paths at
        // places 0, 1 and 2, matches at 0 and 2, and monitor number 2, place 2 is chosen; with
        // monitor number 1, place 0 stays.
        if (!chosen || here == monitorNumber)
            chosen = p;
    }
    if (!chosen)
        return std::nullopt;
    const DISPLAYCONFIG_PATH_INFO& path = stored.paths()[*chosen];
    const UINT32 target = path.targetInfo.modeInfoIdx;
    if (target >= stored.modes().size() || stored.modes()[target].infoType != DISPLAYCONFIG_MODE_INFO_TYPE_TARGET)
        return std::nullopt;
    // The target mode is returned with the path so that applyLayout() can keep its signal
    // settings.
    targetMode = stored.modes()[target];
    return path;
}

LONG DisplayTopology::applyLayout(const std::list<DisplayPathInfo>& layout)
{
    MapLock::Guard guard(m_lock);
    if (!readConfig())
        return 1;
    // Copies of the configuration as read, kept for restoring after a failed layout; the new
    // arrays are built separately.
    const Paths startPaths = m_paths;
    const Modes startModes = m_modes;
    // The new mode array: target modes are appended first, then source modes, and paths store
    // indexes into it.
    Modes modes;

    // Targets: each display keeps its monitor's target, with the entry's size and rotation.
    std::map<DWORD, DISPLAYCONFIG_PATH_TARGET_INFO> targets;
    std::map<DWORD, DisplayInfo> records;
    for (const DisplayPathInfo& entry : layout) {
        const DWORD id = static_cast<DWORD>(entry.displayId);
        // A display listed twice keeps the target from its first entry.
        if (targets.count(id))
            continue;
        DisplayInfo record;
        if (!isDisplayId(id) || !m_displays.getDisplayInfo(id, record))
            return kCannotPlace;
        DISPLAYCONFIG_PATH_TARGET_INFO target{};
        DISPLAYCONFIG_MODE_INFO targetMode{};
        if (const std::optional<size_t> path = findPath(record, m_paths, m_modes)) {
            target = m_paths[*path].targetInfo;
            if (target.modeInfoIdx >= m_modes.size() ||
                m_modes[target.modeInfoIdx].infoType != DISPLAYCONFIG_MODE_INFO_TYPE_TARGET)
                return kCannotPlace;
            targetMode = m_modes[target.modeInfoIdx];
        } else if (const std::optional<DISPLAYCONFIG_PATH_INFO> stored = storedPath(record, targetMode)) {
            target = stored->targetInfo;
        } else {
            return kCannotPlace;
        }
        targetMode.targetMode.targetVideoSignalInfo.activeSize =
            DISPLAYCONFIG_2DREGION{static_cast<UINT32>(entry.width), static_cast<UINT32>(entry.height)};
        // The target now points at its copy in the new array, which carries the entry's size and
        // rotation.
        target.modeInfoIdx = static_cast<UINT32>(modes.size());
        target.rotation = rotationOf(entry.rotation);
        modes.push_back(targetMode);
        targets[id] = target;
        records[id] = record;
    }

    // Sources: a display keeps its own source unless an earlier key claimed it.
    std::map<std::int32_t, DISPLAYCONFIG_PATH_SOURCE_INFO> sources;
    std::set<SourceKey> claimed;
    std::vector<const DisplayPathInfo*> setAside;
    for (const DisplayPathInfo& entry : layout) {
        // Entries that share a sourceId are one source shown on several targets; the first such
        // entry decides that source.
        if (sources.count(entry.sourceId))
            continue;
        // `records` holds every display of the layout, because the first loop returned on any
        // display it could not fill.
        const std::optional<size_t> path = findPath(records[static_cast<DWORD>(entry.displayId)], m_paths, m_modes);
        // The display's own source is used only if no earlier entry claimed the same adapter and
        // source.
        if (path && claimed.insert(sourceKeyOf(m_paths[*path])).second)
            sources[entry.sourceId] = layoutSource(m_paths[*path], m_modes, entry, modes);
        else
            setAside.push_back(&entry);
    }
    // The others get a free source of their monitor's adapter.
    for (const DisplayPathInfo* entry : setAside) {
        if (sources.count(entry->sourceId))
            continue;
        // Queried anew for each set-aside entry. The first unclaimed source of the same adapter
        // whose GDI name begins with \\.\DISPLAY is taken.
        const CCD_Display_Info all(QDC_ALL_PATHS);
        const LUID adapter = targets[static_cast<DWORD>(entry->displayId)].adapterId;
        bool placed = false;
        for (const DISPLAYCONFIG_PATH_INFO& path : all.paths()) {
            if (!sameAdapter(path.sourceInfo.adapterId, adapter) || claimed.count(sourceKeyOf(path)) ||
                CCD_Display_Info::sourceName(path).rfind(L"\\\\.\\DISPLAY", 0) != 0)
                continue;
            claimed.insert(sourceKeyOf(path));
            sources[entry->sourceId] = layoutSource(path, all.modes(), *entry, modes);
            placed = true;
            break;
        }
        // One entry without a free source fails the whole layout with kCannotPlace, before
        // anything is applied.
        if (!placed)
            return kCannotPlace;
    }

    Paths paths;
    for (const DisplayPathInfo& entry : layout) {
        DISPLAYCONFIG_PATH_INFO path{};
        // Each entry becomes one active path; entries that share a sourceId share the source built
        // for the first of them.
        path.sourceInfo = sources[entry.sourceId];
        path.targetInfo = targets[static_cast<DWORD>(entry.displayId)];
        path.flags = DISPLAYCONFIG_PATH_ACTIVE;
        paths.push_back(path);
    }
    const auto pathCount = static_cast<UINT32>(paths.size());
    const auto modeCount = static_cast<UINT32>(modes.size());
    // The layout is validated first and applied only when validation passes.
    LONG result = SetDisplayConfig(pathCount, paths.data(), modeCount, modes.data(), kValidateLayout);
    if (result == ERROR_SUCCESS)
        result = SetDisplayConfig(pathCount, paths.data(), modeCount, modes.data(), kApplyLayout);
    if (result != ERROR_SUCCESS && modes.size() >= 4) {
        // Put back what was shown when the layout began. The layout's own failure is the
        // answer either way: the caller asked for a layout that is not shown.
        Paths backPaths = startPaths;
        // Copied again because SetDisplayConfig takes non-const arrays. The restore is applied
        // only if it validates, and its result is not returned.
        Modes backModes = startModes;
        const auto backPathCount = static_cast<UINT32>(backPaths.size());
        const auto backModeCount = static_cast<UINT32>(backModes.size());
        if (SetDisplayConfig(backPathCount, backPaths.data(), backModeCount, backModes.data(), kValidateLayout) ==
            ERROR_SUCCESS)
            std::ignore =
                SetDisplayConfig(backPathCount, backPaths.data(), backModeCount, backModes.data(), kApplyLayout);
    }
    return result;
}

} // namespace VMK
