#pragma once
// Data event "SettingChanged" of the displays plug-in: the same displays are active, but a
// mode, position or orientation changed.
#include <DataEventArgs.h>

namespace VMK {

class DispSettingChangedEventArgs : public DataEventArgs {
public:
    DispSettingChangedEventArgs() : DataEventArgs(kSettingChangedKey) {}
};

} // namespace VMK
