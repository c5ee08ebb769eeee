#pragma once
// The displays plug-in's desktop layout (IDisplayTopology) over the display-configuration API:
// it keeps the last active configuration it read and changes it path by path.
//
// A display's path is found in that configuration by where its source stands on the desktop;
// the members of a clone group share one source, so each of them is found by the EDID ids of
// its target instead. A display without a path is reported as not found; nothing else is
// changed in its place.
//
// Every operation holds the topology lock for its whole run, so callers on different threads
// never interleave their reads and writes of the cached configuration.
#include "DisplayId.h"
#include "DisplaySnapshot.h"
#include "IDisplay.h"
#include "IDisplayTopology.h"

#include <MapLock.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace VMK {

class DisplayTopology : public IDisplayTopology {
public:
    // SetDisplayConfig flags of the changes made on the cached configuration.
    static constexpr UINT32 kApplySupplied = SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG | SDC_SAVE_TO_DATABASE;
    static constexpr UINT32 kValidateLayout = SDC_VALIDATE | SDC_USE_SUPPLIED_DISPLAY_CONFIG | SDC_ALLOW_CHANGES;
    static constexpr UINT32 kApplyLayout = kApplySupplied | SDC_ALLOW_CHANGES;
    // The answer of applyLayout() for a display it cannot place.
    static constexpr LONG kCannotPlace = 3;

    // `displays` answers for records and EDIDs; it outlives this.
    explicit DisplayTopology(IDisplay& displays) : m_displays(displays) {}

    LONG setPrimary(DWORD display) override;
    LONG clone() override;
    LONG extend() override;
    LONG setRotation(DWORD display, int rotation) override;
    LONG getRotation(DWORD display, int& rotation) override;
    LONG setPosition(DWORD display, LONG x, LONG y) override;
    LONG queryConfig() override;
    LONG getPathInfo(DWORD displayId, DisplayPathInfo& info) override;
    LONG getPathInfos(std::list<DisplayPathInfo>& infos) override;
    LONG applyLayout(const std::list<DisplayPathInfo>& layout) override;

    // Reads the active configuration once and gives each record of an enumeration not yet
    // published the output technology (DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY) of its path, -1 for
    // a record without a path. It looks only at the snapshot's records and EDIDs.
    void setOutputTechnologies(DisplaySnapshot& snapshot);

private:
    using Paths = std::vector<DISPLAYCONFIG_PATH_INFO>;
    using Modes = std::vector<DISPLAYCONFIG_MODE_INFO>;

    // queryConfig(), tried a second time when the first fails; true when one succeeded.
    bool readConfig();
    // The EDID manufacturer and product ids.
    using EdidIds = std::pair<UINT16, UINT16>;

    // The desktop position of a display's source; none when it shows no desktop.
    static std::optional<POINTL> desktopPosition(const DisplayInfo& record);
    // The path of a display in `paths`: by its EDID ids for a clone-group member, else (or
    // when that finds none) by its desktop position. The first form takes the EDID ids from
    // the published records, the second is given them.
    std::optional<size_t> findPath(const DisplayInfo& record, const Paths& paths, const Modes& modes);
    static std::optional<size_t> findPath(const DisplayInfo& record, const std::optional<EdidIds>& edidIds,
                                          const Paths& paths, const Modes& modes);
    // The index of the source mode of a path; none when the path points at none.
    static std::optional<size_t> sourceModeOf(const DISPLAYCONFIG_PATH_INFO& path, const Modes& modes);
    // The display an active path shows: the active display whose desktop stands at the path's
    // source, the EDID ids telling apart the members of a clone group; 0 when none.
    DWORD displayOfPath(const DISPLAYCONFIG_PATH_INFO& path);
    // The record of a display argument and its path in the cached configuration.
    std::optional<size_t> pathOfDisplay(DWORD display, DisplayInfo& record);
    // Applies the cached configuration with kApplySupplied.
    LONG applyCached();
    // The EDID ids of a display; none without an EDID.
    std::optional<EdidIds> edidIdsOf(DWORD displayId);
    static EdidIds edidIdsIn(const EdidBlock& edid);
    // The stored configuration's path of a display that has no active one, as a step of
    // applyLayout(); none when the database has none.
    std::optional<DISPLAYCONFIG_PATH_INFO> storedPath(const DisplayInfo& record, DISPLAYCONFIG_MODE_INFO& targetMode);

    IDisplay& m_displays;
    // Held by every operation for its whole run; a critical section, so an operation may call
    // another (queryConfig()).
    MapLock m_lock;
    // The last active configuration read, changed in place by the operations.
    Paths m_paths;
    Modes m_modes;
};

} // namespace VMK
