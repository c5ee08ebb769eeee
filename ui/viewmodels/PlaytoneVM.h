#pragma once
// The "playtone" view model: the current display's colour-mode settings (plug-in 5's brand
// face) for the page: whether the monitor keeps colour modes (VCP 0xDC) and takes them from
// the program, and why not ("supported" with its "reason"), re-reading,
// resetting, exporting them to a file and importing one (through the file dialogs), and the
// plug-in's notice that the settings were read again.
#include "IDdcClient.h"
#include "ViewModelBase.h"

#include <mutex>
#include <string>
#include <vector>

namespace VMK {

class IProduct;
class Playtone;

class PlaytoneVM : public ViewModelBase, public IDdcClient {
public:
    explicit PlaytoneVM(IBasicPresenter* presenter);
    // Leaves the bus first: the notice arrives on the preset plug-in's thread and must not
    // reach a half-destroyed view model.
    ~PlaytoneVM() override;

    // Takes plug-in 5 as a Playtone and subscribes to plug-in 5's data events. Without a
    // Playtone "supported" answers 0 and every command false (no dialog opens).
    void init(IProduct* product);

    bool getData(std::wstring member, std::wstring& out) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    // Every member reads or writes the monitor's colour-mode controls.
    bool readsDdc(const std::wstring& member) override;

    void onDataEvent(int publisher, DataEventArgs* args) override;

private:
    // Why the current display's colour-mode settings are not offered; empty when they are.
    std::wstring refusal();
    // The file dialog, then the export or import; every outcome is told to the page as the
    // notice "evt.playtone.export" or "evt.playtone.import" with its "result" (cancelled,
    // refused, started, and from the plug-in's thread done or failed), the "file" and the
    // "reason", and for an import the values it "skipped".
    bool exportSettings(const std::wstring& initialName);
    bool importSettings();
    void tellOutcome(const wchar_t* name, const wchar_t* result, const std::wstring& file, const std::wstring& reason,
                     const std::vector<std::wstring>* skipped = nullptr);

    Playtone* m_playtone = nullptr; // plug-in 5, not owned
    std::mutex m_importingLock;     // guards m_importing, read on the preset thread
    std::wstring m_importing;       // the file of the latest import, for its end's notice
};

} // namespace VMK
