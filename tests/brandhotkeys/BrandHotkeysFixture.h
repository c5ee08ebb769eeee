#pragma once
// What the brand hotkey tests share: the default machine with its Dell answering as the brand's
// gaming monitor, the brand's English texts installed as the language library, the program's
// product whose displays plug-in makes the brand's hotkey manager, run from a stand-in of the
// hidden main window with the tray icon on it, and the DDC/CI plug-in real or fake.
#include "ConfirmationFake.h"
#include "FakeDdc.h"

#include "displays/StandInHiddenWindow.h"
#include "support/MachineTest.h"

#include <DataEventArgs.h>
#include <DisplaySettingManager_Tavo.h>
#include <IDataEvent.h>
#include <IDisplay.h>
#include <Product.h>

#include <sim/NotificationArea.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// The Dell of the default machine with the brand's colour modes (VCP 0xDC: 3, 11, 13, 14, 17,
// 18, 19, 20; sRGB 13 current), a crosshair (VCP 0xEC: 0 to 3, 1 current) and scaling (VCP 0x86:
// 1 to 3, 2 current).
std::string brandDellMachine();
// The brand's English balloon texts in the machine's module format.
std::vector<uint8_t> englishTexts();

// The keys of the data events of one publisher, in the order fired.
class DataKeyLog : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override;
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<std::wstring> keys() const;
    bool contains(const std::wstring& key) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::wstring> keys_;
};

class BrandHotkeysTest : public MachineTest {
protected:
    enum class Ddc { Fake, Real };
    enum class Preferences { None, Quiet };

    explicit BrandHotkeysTest(Ddc ddc = Ddc::Fake, Preferences preferences = Preferences::None,
                              double clockSpeed = 4.0);
    // The program's folder, where the language libraries lie.
    static constexpr const wchar_t* kProgramFolder = L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue";
    ~BrandHotkeysTest() override;

    // A user setting stored before the product starts.
    void store(const wchar_t* name, const std::wstring& value);
    std::wstring setting(const wchar_t* name);
    // Starts the product on the hidden window's thread, as the program's main thread does.
    void start();
    // Stops the product and starts a new one on the same machine, as the program's next start
    // does; its settings are what the registry kept.
    void restart();
    // Presses the combination and waits until what it queued on the main thread has run.
    void press(UINT modifiers, UINT key);
    // Runs `work` on the main thread (the hidden window's).
    void onMainThread(const std::function<void()>& work) { hidden.run(work); }
    // Waits until every job queued on the main thread so far has run.
    void drainMainThread();

    VMK::DisplaySettingManager_Tavo& manager() { return *manager_; }
    VMK::IDisplay& displays() { return *displays_; }
    DWORD currentDisplay() { return displays_->getCurrentDisplay(); }
    FakeDdc& fakeDdc() { return *FakeDdc::current(); }
    sim::NotificationArea& tray() { return machine().component<sim::NotificationArea>(); }
    std::vector<std::wstring> balloonTexts();
    // The active display whose EDID names this monitor; 0 for none.
    DWORD displayNamed(const std::wstring& monitorName);

    StandInHiddenWindow hidden;
    StandInApp app{hidden.window()};
    std::unique_ptr<VMK::Product> product;
    DataKeyLog ddcEvents;      // publisher 2, the DDC/CI plug-in
    DataKeyLog displayEvents;  // publisher 3, the displays plug-in

private:
    // Stops the product as the program's exit does.
    void stop();

    VMK::ProductBuilders builders_;
    VMK::DisplaySettingManager_Tavo* manager_ = nullptr;
    VMK::IDisplay* displays_ = nullptr;
};

} // namespace test
