#pragma once
// One monitor's presets: named lists of (VCP code, value) pairs written to the monitor in list
// order, the built-in "Factory Default", and the name of the preset applied at every load.
// A value type: the plug-in keeps one per display and hands out copies.
#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <utility>

namespace VMK {

using VcpPairs = std::list<std::pair<int, int>>;

class DisplayPresets {
public:
    static constexpr const wchar_t* kFactoryDefault = L"Factory Default";
    // MCCS "restore factory defaults".
    static constexpr int kRestoreDefaultsCode = 0x04;
    // The presets of its own a monitor keeps ("Factory Default" aside), and the values a preset
    // holds: a saved preset holds 15 at most. At both caps the monitor's preset file holds 162,002
    // nodes, within what a settings file may hold, so that every file written is read back whole.
    static constexpr size_t kMostPresets = 1000;
    static constexpr size_t kMostPairs = 32;

    // A new set: only "Factory Default", no default preset, not loaded.
    DisplayPresets();
    virtual ~DisplayPresets() = default;
    DisplayPresets(const DisplayPresets&) = default;
    DisplayPresets& operator=(const DisplayPresets&) = default;

    // Every name in character-code order, "Factory Default" included; true when non-empty.
    virtual bool getNames(std::list<std::wstring>& names) const;
    // The same without "Factory Default".
    virtual bool getUserNames(std::list<std::wstring>& names) const;
    virtual bool getPairs(const std::wstring& name, VcpPairs& pairs) const;
    // Inserts or replaces; "Factory Default" never changes. False, and nothing changed, for more
    // than kMostPairs pairs, or for a new name once kMostPresets presets of its own are kept.
    virtual bool setPairs(const std::wstring& name, const VcpPairs& pairs);
    // Whether setPairs takes these pairs under that name.
    bool hasRoomFor(const std::wstring& name, size_t pairCount) const;
    // Refuses "Factory Default" and absent names; leaves the default name as it is.
    virtual bool remove(const std::wstring& name);
    // A non-empty name must be present; an empty one clears the default.
    virtual bool setDefaultPreset(const std::wstring& name);
    virtual bool getDefaultPreset(std::wstring& name) const;
    virtual int count() const;
    virtual void setLoaded(bool loaded);
    virtual bool isLoaded() const;
    virtual bool contains(const std::wstring& name) const;
    // Back to "Factory Default" alone; the default name stays.
    virtual void reset();

private:
    std::wstring m_defaultName;                 // empty: none
    std::map<std::wstring, VcpPairs> m_presets; // by name, in character-code order
    bool m_loaded = false;                      // read from the display's preset file
};

} // namespace VMK
