#pragma once
// The "dp" view model: the desktop partition (plug-in 1) for the page: the current monitor's
// layout, the partition's switch, the grid overlays and the layout editor, and the partition's
// notices. Every monitor argument it passes is 0, the current screen.
#include "JsonHelper.h"
#include "ViewModelBase.h"

#include <SaveAnswer.h>

namespace VMK {

class IDesktopPartition;
class IDisplay;
class IProduct;

class DesktopPartition_VM : public ViewModelBase {
public:
    explicit DesktopPartition_VM(IBasicPresenter* presenter);
    // Leaves the bus first: events arrive on the partition's threads and must not reach a
    // half-destroyed view model.
    ~DesktopPartition_VM() override;

    // Takes the displays plug-in and the partition, and subscribes to the partition's data
    // events. Without the partition every request does nothing.
    void init(IProduct* product);

    // "partition", "en_dp" and "save_refused" answer false, with their text for the page all the
    // same.
    bool getData(std::wstring member, std::wstring& out) override;
    // Always false.
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    // Runs on the thread that fired the event; the presenter queues the page call.
    void onDataEvent(int publisher, DataEventArgs* args) override;

protected:
    static constexpr int kCurrentScreen = 0;

    IDesktopPartition* partition() const noexcept { return m_partition; }
    IDisplay* displays() const noexcept { return m_displays; }
    // A page's number: its leading decimal digits (with a sign), 0 when there are none.
    static int pageNumber(const std::wstring& text);

private:
    // {"name":name,"value":1,"supported":1}
    void pushFlag(const wchar_t* name);
    // {"name":"dp.save_refused","value":text}: what became of the person's latest change of the
    // partition's settings (a layout that waits for its file, a value the settings did not
    // take), empty once it was saved and nothing waits.
    static JsonHelper saveNotice(const SaveAnswer& answer);

    IDisplay* m_displays = nullptr;            // plug-in 3, not owned
    IDesktopPartition* m_partition = nullptr;  // plug-in 1, not owned
};

} // namespace VMK
