#pragma once
// Names of the active displays that menus and pages show and match again, made on the caller's
// stack over the displays plug-in.
#include <DisplayInfo.h>
#include <IDisplay.h>

#include <list>
#include <string>

namespace VMK {

class DisplayUtil {
public:
    // Longest name, in characters, of a monitor and of a composed display name.
    static constexpr size_t kMaxNameLength = 299;
    // Longest shared-adapter prefix ("2|1"), in characters.
    static constexpr size_t kMaxPrefixLength = 49;

    // Without the displays plug-in only formatName answers.
    explicit DisplayUtil(IDisplay* displays = nullptr) : m_displays(displays) {}
    virtual ~DisplayUtil() = default;

    // The composed names of the active displays, in the plug-in's order; clears `names` first.
    virtual void getDisplayNames(std::list<std::wstring>& names);
    // The composed name (see composedName) when the display is known and active; else empty.
    virtual std::wstring getDisplayName(DWORD display);
    // One monitor's own name: "<EDID name>(<serial>)".
    virtual std::wstring formatName(const DisplayInfo& record);
    // The active displays' records, in the plug-in's order; true when there is at least one.
    virtual bool getDisplayIds(std::list<DisplayInfo>& records);
    // The display's 1-based position among the active displays; 1 when it is not among them
    // (callers show that as the first display rather than as no number).
    virtual int indexOf(DWORD display);

    // getDisplayName through `name`.
    void displayName(DWORD display, std::wstring& name) { name = getDisplayName(display); }
    // The id of the first active display whose composed name is exactly `name` (case counts);
    // 0 when none.
    DWORD idByName(const std::wstring& name);

private:
    // formatName alone with fewer than two active displays; else "<position> - <name>", where a
    // display sharing its adapter adds the positions of the adapter's other displays:
    // "2|1 - <name>".
    std::wstring composedName(const DisplayInfo& record);

    IDisplay* m_displays; // not owned
};

} // namespace VMK
