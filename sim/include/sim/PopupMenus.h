#pragma once
// The popup menus programs show on the machine (TrackPopupMenu), each recorded with its whole
// tree, and the user's choice in them, which a test scripts beforehand. A menu shown with
// nothing scripted is dismissed, as when the user clicks elsewhere.
#include "sim/Machine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

// One entry of a menu as the user sees it.
struct MenuEntry {
    enum class Kind { Item, Popup, Separator };
    Kind kind = Kind::Item;
    std::wstring text;
    uint32_t command = 0;            // items only
    bool checked = false;
    bool enabled = true;             // neither grayed nor disabled
    bool isDefault = false;
    // A picture item's bitmap (its handle value; 0 for a text item).
    uint64_t bitmap = 0;
    // The check-mark bitmaps the item shows (handle values; 0 for the system's marks).
    uint64_t checkedBitmap = 0;
    uint64_t uncheckedBitmap = 0;
    uint64_t data = 0;               // the item data (MIIM_DATA)
    std::vector<MenuEntry> entries;  // popups only
};

struct ShownMenu {
    uint64_t owner = 0;              // the owner window's handle value
    int x = 0;
    int y = 0;
    uint32_t flags = 0;              // the TPM_* flags as given
    bool ownerWasForeground = false; // Windows closes such a menu properly only then
    std::vector<MenuEntry> entries;
    uint64_t shownAtMs = 0;          // machine time
    uint32_t chosen = 0;             // the chosen command; 0 when dismissed
    std::wstring note;               // why a scripted choice chose nothing
};

class PopupMenus : public Component {
public:
    // Picks a command from the menu shown (0: dismiss); may explain a refusal in `note`.
    using Chooser = std::function<uint32_t(const ShownMenu& menu, std::wstring& note)>;

    explicit PopupMenus(Machine& machine);

    // ---- For tests: the user's answers to the next menus, in order ----
    // Chooses the item with that command; nothing when it is absent, disabled or a popup.
    void chooseCommand(uint32_t command);
    // Chooses the item reached through popups by their texts, e.g. {L"Display 2", L"sRGB"}.
    void chooseText(std::vector<std::wstring> path);
    void dismissNext();
    void choose(Chooser chooser);

    std::vector<ShownMenu> shown() const;

    // The entry at a path of texts in a tree, or null.
    static const MenuEntry* find(const std::vector<MenuEntry>& entries, const std::vector<std::wstring>& path);

    // ---- For the platform ----
    // Records a menu as it is shown and answers the command the user chose (0: none).
    uint32_t show(ShownMenu menu);

private:
    Machine& machine_;
    bool echo_;
    mutable std::mutex mutex_;
    std::deque<Chooser> script_;
    std::vector<ShownMenu> shown_;
};

} // namespace sim
