#pragma once
// The "display" view model: the current display's identity and modes, the names of the displays
// and screens, rotation and topology commands, mode changes, the resolution and refresh-rate
// hotkeys, and the displays plug-in's notices of display changes turned into page calls. It keeps
// no state of its own: every answer comes from the displays plug-in at the moment of the request.
//
// Every display argument it passes is 0, the current display.
#include "ViewModelBase.h"

#include <DisplayInfo.h>

#include <windows.h>

#include <string>

namespace VMK {

class DisplayUtil;
class IDisplay;
class IDisplaySettings;
class IDisplayTopology;
class IProduct;

class Display_VM : public ViewModelBase {
public:
    explicit Display_VM(IBasicPresenter* presenter);
    // Leaves the bus first: events arrive on the displays plug-in's job thread and must not
    // reach a half-destroyed view model.
    ~Display_VM() override;

    // Takes the displays plug-in (3) and subscribes to its data events. Without it every
    // request answers false.
    void init(IProduct* product);

    bool getData(std::wstring member, std::wstring& out) override;
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    // Runs on the thread that fired the event; the presenter queues the page call.
    void onDataEvent(int publisher, DataEventArgs* args) override;

protected:
    static constexpr DWORD kCurrentDisplay = 0;

    IProduct* product() const noexcept { return m_product; }
    IDisplay* displays() const noexcept { return m_displays; }
    // The displays plug-in's faces, cast at each use; null without them.
    IDisplayTopology* topology() const;
    IDisplaySettings* settings() const;

    // The "dispnames" reply with the names `names` makes.
    bool displayNamesReply(DisplayUtil& names, std::wstring& out);
    // Makes the display of that name current; a name no display carries changes nothing.
    void chooseDisplayByName(DisplayUtil& names, const std::wstring& name);
    // The notices of a changed display configuration: the notice itself, then the names.
    void sendConfigChanged(DisplayUtil& names);
    // {"name":name,"value":1}
    void sendNotice(const wchar_t* name);

private:
    bool getModeData(const std::wstring& member, std::wstring& out);
    bool getIdentityData(const std::wstring& member, std::wstring& out);
    bool runCommand(const std::wstring& command, const std::wstring& arguments, std::wstring& out);
    void chooseScreenByName(const std::wstring& name);
    void rotate(const std::wstring& value);
    void makePrimary(const std::wstring& value);
    // The current display's record, and the mode its adapter shows (EnumDisplaySettings); zeros
    // and empty texts when either cannot be read.
    DisplayInfo currentRecord();
    static DEVMODEW currentMode(const DisplayInfo& record);

    IProduct* m_product = nullptr;    // not owned
    IDisplay* m_displays = nullptr;   // plug-in 3, not owned
};

} // namespace VMK
