#pragma once
// The system-utilities plug-in (plug-in id 38): Windows' Magnifier and On-Screen Keyboard on and
// off, and the user's pointer speed, double-click time and wheel lines on the pages' scale.
// Created on its first request (by the utilities' view model); it enters state 0 and stays
// there, and its interface works in every state.
#include "ISystemUtilities.h"
#include "MagnificationApi.h"
#include "ProgramLaunch.h"

#include <PlugInBase.h>

#include <string>

namespace VMK {

class SystemUitilitesPlugin : public PlugInBase, public ISystemUtilities {
public:
    explicit SystemUitilitesPlugin(IProduct* product);
    // Closes a running Magnifier and On-Screen Keyboard, whoever started them.
    ~SystemUitilitesPlugin() override;

    bool getName(std::wstring& name) override;
    void onPluginEvent(int pluginId, int state) override;
    // State 0, the magnification API.
    void init() override;

    bool setMagnifier(bool on) override;
    bool setOnScreenKeyboard(bool on) override;
    bool setMouseSpeed(int value) override;
    bool setDoubleClickSpeed(int value) override;
    bool setWheelLines(int value) override;
    bool getMouseSpeed(int* value) override;
    bool getDoubleClickSpeed(int* value) override;
    bool getWheelLines(int* value) override;
    bool isOnScreenKeyboardRunning(bool* running) override;
    bool isMagnifierRunning(bool* running) override;

private:
    ProgramLaunch m_magnifier{L"Magnify.exe"};       // its launch record
    ProgramLaunch m_keyboard{L"osk.exe"};            // its launch record, with the last launch's process
    MagnificationApi m_magnification;                // initialised: MagUninitialize is owed
};

} // namespace VMK
