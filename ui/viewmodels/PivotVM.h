#pragma once
// The "pivot" view model: whether the current monitor reports its orientation (VCP 0xAA), the
// automatic-pivot switch, the orientation and rotating the desktop, through plug-in 8. Every
// member acts on display 0, the current display.
#include "IDdcClient.h"
#include "ViewModelBase.h"

namespace VMK {

class IPivot;
class IProduct;
class JsonHelper;

class PivotVM : public ViewModelBase, public IDdcClient {
public:
    explicit PivotVM(IBasicPresenter* presenter);
    // Leaves the bus first: an event arriving during destruction would reach a half-destroyed
    // view model.
    ~PivotVM() override;

    // Takes the pivot plug-in and subscribes to its data events. Without the plug-in every
    // request answers false.
    void init(IProduct* product);

    bool getData(std::wstring member, std::wstring& out) override;
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    // The readings of VCP 0xAA and of its capabilities; rotating only turns the desktop.
    bool readsDdc(const std::wstring& member) override;

protected:
    static constexpr int kCurrentDisplay = 0;
    // "osd_en_auto" of a monitor that keeps no automatic pivot of its own, on request.
    static constexpr int kNotAvailable = 255;

    IPivot* pivot() const noexcept { return m_pivot; }
    // The current display's capabilities list VCP 0xAA.
    bool orientationListed();
    // {"name":name,"supported":listed} for the answers to build on.
    JsonHelper listedJson(const wchar_t* name);
    // "pivot.orient" with the given angle and the four angles a page offers.
    bool orientJson(int angle, std::wstring& out);

private:
    IPivot* m_pivot = nullptr; // plug-in 8, not owned
};

} // namespace VMK
