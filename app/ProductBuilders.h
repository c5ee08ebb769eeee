#pragma once
// The plug-in builders this program is built with, by plug-in id. The product registers them
// in its own fixed order.
#include <PluginBuilder.h>

#include <map>

namespace VMK {

struct ProductBuilders {
    PluginFactoryMaker baseDisplays;              // the framework's displays plug-in (id 3), which the product replaces
    std::map<int, PluginFactoryMaker> plugins;    // the product's plug-ins by id
};

// A plug-in class joins this table when its library becomes part of the program.
ProductBuilders productBuilders();

} // namespace VMK
