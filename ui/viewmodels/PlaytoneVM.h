#pragma once
// The "playtone" view model: the current display's colour-mode settings (plug-in 5's brand
// face) for the page: whether the monitor keeps colour modes (VCP 0xDC), re-reading,
// resetting, exporting them to a file and importing one (through the file dialogs), and the
// plug-in's notice that the settings were read again.
#include "IDdcClient.h"
#include "ViewModelBase.h"

namespace VMK {

class IDdc;
class IProduct;
class Playtone;

class PlaytoneVM : public ViewModelBase, public IDdcClient {
public:
    explicit PlaytoneVM(IBasicPresenter* presenter);
    // Leaves the bus first: the notice arrives on the preset plug-in's thread and must not
    // reach a half-destroyed view model.
    ~PlaytoneVM() override;

    // Takes plug-in 5 as a Playtone and the DDC/CI plug-in, and subscribes to plug-in 5's data
    // events. Without a Playtone "supported" answers 0 and every command false (no dialog opens).
    void init(IProduct* product);

    bool getData(std::wstring member, std::wstring& out) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    // Every member reads or writes the monitor's colour-mode controls.
    bool readsDdc(const std::wstring& member) override;

    void onDataEvent(int publisher, DataEventArgs* args) override;

private:
    // The current display's capabilities list VCP 0xDC.
    bool colourModesListed();

    Playtone* m_playtone = nullptr; // plug-in 5, not owned
    IDdc* m_ddc = nullptr;          // plug-in 2, not owned
};

} // namespace VMK
