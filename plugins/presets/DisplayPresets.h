#pragma once
// One monitor's presets: named lists of (VCP code, value) pairs written to the monitor in list
// order, the built-in "Factory Default", and the name of the preset applied at every load.
// A value type: the plug-in keeps one per display and hands out copies.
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
    // Inserts or replaces; "Factory Default" never changes. Always true.
    virtual bool setPairs(const std::wstring& name, const VcpPairs& pairs);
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
