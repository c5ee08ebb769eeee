#pragma once
// The brand's colour-mode settings: reads the current display's settings of the controls that
// its colour modes keep (VCP 0xDC and fourteen more), saves them to a ".txml" file, writes such a
// file back, and resets a colour mode. Every call to the DDC/CI plug-in names display 0, the
// current display; the work runs as jobs on the preset plug-in's thread.
#include "IPlaytoneJob.h"

#include <list>
#include <string>
#include <vector>

namespace VMK {

class DataEventArgs;
class IDdc;
class IPreset;
class IProduct;

// A settings file read for an import: the values to write, or why there are none to.
struct PlaytoneImport {
    bool readable = false;             // the file is a settings file: its values can be written
    std::wstring problem;              // why not, when not readable
    std::vector<std::wstring> skipped; // each value of the file left out, and why
    std::list<int> packed;             // the values the current display takes, in write order
};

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

    // Why the current display's colour-mode settings are not offered: the colour-mode rule's
    // reason wherever the display does not take colour modes from the program (ColourModesOpen:
    // it lists none, is set through the gamma emulation, or keeps them closed), the same words a
    // colour-mode write to it is refused with; empty when it takes them. Every operation below
    // is refused then.
    virtual std::wstring refusal();
    // Reads the fifteen controls again on the preset thread.
    virtual bool update();
    // Resets a colour mode (-1: the current one; a mode the monitor does not list: the current
    // one too).
    virtual bool reset(int mode);
    // Saves the monitor's settings on the preset thread, which then publishes the outcome as
    // "evt.playtone.export".
    [[nodiscard]] virtual bool exportTo(const std::wstring& path);
    // Reads a settings file for an import, where the current display takes colour modes (else
    // not readable, with the refusal). Only values the current display takes are kept: a
    // value that is not a whole number, lies outside the control's range or is not among its
    // listed values is skipped, and so is a control the display does not offer. A file that is
    // missing, cannot be read, does not parse or is no colour-mode settings file is not readable.
    virtual PlaytoneImport readImport(const std::wstring& path);
    // Writes a readable import's values on the preset thread, which then publishes
    // "evt.playtone.import"; false for one that is not readable.
    [[nodiscard]] virtual bool writeImport(const PlaytoneImport& import);

    bool updateValues(int display, const std::list<int>& codes, IWorkToken* token) override;
    bool exportFile(int display, const std::wstring& path, IWorkToken* token) override;
    bool importValues(int display, const std::list<int>& packed, IWorkToken* token) override;

private:
    // The plug-in is attached and the current display takes colour modes from the program.
    bool colourModesOpen();
    // A data event of the preset plug-in, when there is a product to fire it.
    void publish(DataEventArgs& event);

    IProduct* m_settingsProduct;     // publishes "evt.playtone.update"; not owned
    IPreset* m_presets = nullptr;    // the preset plug-in's job poster; not owned
    IDdc* m_ddc = nullptr;           // the DDC/CI plug-in; not owned
};

} // namespace VMK
