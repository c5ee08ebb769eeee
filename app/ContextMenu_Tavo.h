#pragma once
// The shell context-menu plug-in (id 10) of the brand: rebuilds the menu when the DDC/CI
// plug-in has enumerated, when a colour mode changed, and when preferences or displays change.
// It never leaves state -1: it works through its handlers from initialisation on.
#include "ContextMenuPlugin2.h"

namespace VMK {

class ContextMenu_Tavo : public ContextMenuPlugin2 {
public:
    explicit ContextMenu_Tavo(IProduct* product);

    // Looks up the preferences plug-in (4) and reads the preference; tracks plug-ins 4 and 2
    // and subscribes to their data events; the state stays -1.
    void init() override;
    // The DDC/CI plug-in reaching state 1 rebuilds the menu.
    void onPluginEvent(int pluginId, int state) override;
    // See the class comment; any thread, returns at once.
    void onDataEvent(int id, DataEventArgs* args) override;

    // Queues a build of the full menu.
    virtual void rebuild();
};

} // namespace VMK
