#pragma once
// The process's product's displays and DDC/CI plug-ins by the interfaces the application core
// uses; null without the product or the plug-in.
#include <IDdc.h>
#include <IDisplay.h>

namespace VMK {

IDisplay* productDisplays();
IDdc* productDdc();

} // namespace VMK
