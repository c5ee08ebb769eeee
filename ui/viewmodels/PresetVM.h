#pragma once
// The "preset" view model: the current display's named presets (plug-in 5) for the page: the
// names, saving the monitor's current values under a name, applying a preset with its progress
// and a way to cancel it, deleting one, exporting the presets to a file and importing one
// (through the file dialogs), and the plug-in's notices of what its jobs did and of what became
// of each write of the monitor's preset file ("preset.file"). Presets are offered only for a
// display that speaks DDC/CI: they hold VCP values the plug-in reads from and writes to the
// monitor itself.
#include "IDdcClient.h"
#include "ViewModelBase.h"

#include <SaveAnswer.h>

#include <cstddef>

namespace VMK {

class IDdcSupport;
class IDisplay;
class IPreset;
class IProduct;

class PresetVM : public ViewModelBase, public IDdcClient {
public:
    explicit PresetVM(IBasicPresenter* presenter);
    // Leaves the bus first: the notices arrive on the preset plug-in's thread.
    ~PresetVM() override;

    // Takes plug-in 5's IPreset and plug-in 2's answer to "does it speak DDC/CI", and subscribes
    // to plug-in 5's data events.
    void init(IProduct* product);

    // "names": {"supported", "value" (the current preset), "values" (the user's presets)};
    // "progress": {"value"}: the running save or apply in percent, -1 when none runs.
    bool getData(std::wstring member, std::wstring& out) override;
    // "save" (name), "apply" (name), "cancel", "delete" (name), "export" (initial file name),
    // "import": true when the work was handed to the plug-in; out is "1" then.
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    // Every member but "cancel" and "progress" asks whether the display speaks DDC/CI.
    bool readsDdc(const std::wstring& member) override;

    void onDataEvent(int publisher, DataEventArgs* args) override;

    // The longest preset name taken.
    static constexpr size_t kMaxNameLength = 100;

private:
    // The current display speaks DDC/CI and the plug-in holds its presets.
    bool offered();
    bool runCommand(const std::wstring& command, const std::wstring& arguments);
    // A notice to the page: {"name", "value"}, and for an import that left presets out, how
    // many ("skipped").
    void sendOutcome(const wchar_t* name, int value, size_t skipped = 0);
    // What became of the last write of the current monitor's preset file.
    SaveAnswer fileAnswer() const;

    IPreset* m_presets = nullptr;         // plug-in 5, not owned
    IDdcSupport* m_ddcSupport = nullptr;  // plug-in 2, not owned
    IDisplay* m_displays = nullptr;       // plug-in 3, not owned
};

} // namespace VMK
