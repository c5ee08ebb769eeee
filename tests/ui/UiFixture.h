#pragma once
// What the user-interface tests share: a desk with one DDC/CI monitor (a real AOC EDID), the
// program's own product (real displays and DDC/CI plug-ins) with a preferences plug-in that
// tests set, a dialog over an in-process page whose external object reaches the presenter as
// the main dialog's does, and a zoom helper that records what it is asked.
#include "support/MachineTest.h"
#include "support/PreferenceDefaults.h"
#include "support/WaitUntil.h"

#include <ColorUtilityServices.h>
#include <PlugInBase.h>
#include <Product.h>
#include <ProductBuilders.h>

#include <dialog/HtmlDialog.h>
#include <dialog/InProcessPage.h>
#include <presenter/IZoomHelper.h>
#include <presenter/PresenterTAVO.h>
#include <viewmodels/IDdcClient.h>
#include <viewmodels/ViewModelBase.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

// Changes to the desk's monitor.
struct DeskMonitor {
    std::string name;                                   // replaces the EDID's monitor name (13 characters at most)
    std::vector<std::pair<int, unsigned char>> bytes;   // EDID bytes replaced (checksum mended)
    std::string extraCodes;                             // further VCP codes listed, "C6"
    std::string extraVcp;                               // their <vcp> elements
};
// "main": the AOC 27G1G4 (EDID 030), DDC/CI with VCP 10, 12, C9 (firmware 0x0102) and DF.
std::string uiDeskDescription(const DeskMonitor& changes = {});

// Preferences as the tests set them.
class FakePreferences : public VMK::PlugInBase, public test::PreferenceDefaults {
public:
    explicit FakePreferences(VMK::IProduct* product);

    int getTransparency() override { return transparency; }
    bool getAlwaysOnTop() override { return alwaysOnTop; }

    static inline int transparency = 255;
    static inline bool alwaysOnTop = false;
};

// Records setZoom and answers a zoom the test sets.
class FakeZoom : public VMK::IZoomHelper {
public:
    int setDpiZoom(int percent) override { return percent; }
    int getDpi() override { return dpi; }
    bool moveWindow(HWND, int x, int y, int width, int height, UINT flags) override;
    bool scaleSize(int&, int&) override { return true; }
    void onDpiChanged(int) override { ++dpiChanges; }
    int getZoom() override { return zoom; }
    int setZoom(int percent) override;
    void getScale(double& x, double& y) override
    {
        x = scaleX;
        y = scaleY;
    }

    int zoom = 100;
    int dpi = 96;
    int dpiChanges = 0;
    double scaleX = 1.0;                  // what the window's width and height were scaled by
    double scaleY = 1.0;
    std::vector<int> zoomsSet;            // every setZoom, in order
    std::vector<std::vector<int>> moves;  // x, y, width, height, flags of every moveWindow
};

// A view model that records the members it is asked for and answers a fixed text.
class RecordingViewModel : public VMK::ViewModelBase {
public:
    explicit RecordingViewModel(std::wstring answer) : answer_(std::move(answer)) {}
    bool getData(std::wstring member, std::wstring& out) override;
    bool setData(std::wstring member, const std::wstring& value) override;

    std::vector<std::wstring> members; // every member asked, in order

private:
    std::wstring answer_;
};

// The same for a view model whose every member reads VCP values.
class RecordingDdcViewModel : public RecordingViewModel, public VMK::IDdcClient {
public:
    using RecordingViewModel::RecordingViewModel;
    bool readsDdc(const std::wstring&) override { return true; }
};

// A dialog whose external object is the main dialog's general route into its presenter, and
// which records the window commands it receives.
class TestDialog : public VMK::HtmlDialog {
public:
    explicit TestDialog(VMK::InProcessPage* page);
    ~TestDialog() override;

    // Creates the presenter once the dialog exists, with `zoom` (owned by it) in place of the
    // zoom helper the presenter makes, unless it is null.
    void makePresenter(VMK::IZoomHelper* zoom);
    VMK::PresenterTAVO* presenter() { return presenter_; }

    std::vector<WPARAM> systemCommands; // WM_SYSCOMMAND wParams, in order
    int closes = 0;                     // WM_CLOSE received

protected:
    BOOL onInitDialog() override;
    BOOL preTranslateMessage(MSG* message) override;
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    VMK::PresenterTAVO* presenter_ = nullptr; // owned
};

class UiTest : public MachineTest {
protected:
    explicit UiTest(std::string description = uiDeskDescription());
    ~UiTest() override;

    // Which DDC/CI plug-in the product builds for id 2: the program's (the brand's), the base
    // class (which also reads the firmware level and names the back end at enumeration), or none.
    enum class DdcKind { Program, Base, None };
    // Which preferences plug-in the product builds: the tests' FakePreferences or the program's.
    enum class PreferencesKind { StandIn, Program };
    // Starts the product and waits until the DDC/CI plug-in has enumerated; `adjust` may change
    // the plug-ins the product builds first.
    void startProduct(DdcKind ddc = DdcKind::Program, PreferencesKind preferences = PreferencesKind::StandIn,
                      const std::function<void(VMK::ProductBuilders&)>& adjust = {});
    // Closes every dialog and stops the product, as the program does when it exits.
    void stopProduct();
    // Returns once the jobs queued on the product's worker so far have run.
    void drainWorker();
    // A dialog over a new page, created, its page loaded and its presenter made; its zoom helper
    // is a FakeZoom, or with `productZoom` the one the presenter makes.
    TestDialog& openDialog(bool productZoom = false);
    // Handles what waits in the dialog thread's queue (page jobs, posted commands).
    void pump();
    // Page script: a method of the external object with text arguments; the text result.
    std::wstring external(const std::wstring& method, const std::vector<std::wstring>& arguments);
    std::vector<std::wstring> debugLines() const;

    VMK::Product& product() { return *product_; }
    // The application the product started next asks for its hidden window; none unless set.
    VMK::IApp* productApp = nullptr;
    TestDialog& dialog() { return *dialogs_.front().dialog; }
    VMK::InProcessPage& page() { return *dialogs_.front().page; }
    VMK::PresenterTAVO& presenter() { return *dialog().presenter(); }
    FakeZoom& zoom() { return *dialogs_.front().zoom; }
    TestDialog& dialogAt(size_t index) { return *dialogs_.at(index).dialog; }
    VMK::InProcessPage& pageAt(size_t index) { return *dialogs_.at(index).page; }

private:
    struct OpenDialog {
        std::unique_ptr<TestDialog> dialog;
        VMK::InProcessPage* page = nullptr; // owned by the dialog
        FakeZoom* zoom = nullptr;           // owned by the presenter
    };
    std::unique_ptr<VMK::Product> product_;
    std::vector<OpenDialog> dialogs_;
};

} // namespace test
