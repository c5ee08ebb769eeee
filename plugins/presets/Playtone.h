#pragma once
// The brand's colour-mode settings: reads the current display's settings of the controls that
// its colour modes keep (VCP 0xDC and fourteen more), saves them to a ".txml" file, writes such a
// file back, and resets a colour mode. Every call to the DDC/CI plug-in names display 0, the
// current display; the work runs as jobs on the preset plug-in's thread.
#include "IPlaytoneJob.h"

#include <string>

namespace VMK {

class IDdc;
class IPreset;
class IProduct;

class Playtone : public IPlaytoneJob {
public:
    static constexpr int kColorModeCode = 0xDC;
    // The high byte of a colour-mode value that asks the monitor to reset that mode.
    static constexpr int kResetForm = 0x100;

    explicit Playtone(IProduct* product) : m_settingsProduct(product) {}
    ~Playtone() override = default;
    Playtone(const Playtone&) = delete;
    Playtone& operator=(const Playtone&) = delete;

    // The preset plug-in's thread and the DDC/CI plug-in, handed over once the plug-in starts.
    void attach(IPreset* presets, IDdc* ddc);

    // Reads the fifteen controls again on the preset thread; false when the current display
    // lists no colour modes.
    virtual bool update();
    // Resets a colour mode (-1: the current one; a mode the monitor does not list: the current
    // one too).
    virtual bool reset(int mode);
    virtual bool exportTo(const std::wstring& path);
    // Reads the file now and writes its values on the preset thread; false for a file that is
    // missing, does not parse or is no colour-mode settings file.
    virtual bool importFrom(const std::wstring& path);

    bool updateValues(int display, const std::list<int>& codes, IWorkToken* token) override;
    bool exportFile(int display, const std::wstring& path, IWorkToken* token) override;
    bool importValues(int display, const std::list<int>& packed, IWorkToken* token) override;

private:
    // The current display's capabilities list VCP 0xDC (and the DDC/CI plug-in runs).
    bool colourModesListed();

    IProduct* m_settingsProduct;     // publishes "evt.playtone.update"; not owned
    IPreset* m_presets = nullptr;    // the preset plug-in's job poster; not owned
    IDdc* m_ddc = nullptr;           // the DDC/CI plug-in; not owned
};

} // namespace VMK
