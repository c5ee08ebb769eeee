#pragma once
// The shell context-menu plug-in's base: follows the preference "context_menu" and keeps the
// block published through its builder. Every refresh is queued on the product's worker and
// coalesced, so callers on any thread (event handlers included) return at once.
#include "IContextMenuBuilder.h"
#include "MenuRefreshQueue.h"

#include <IContextMenu.h>
#include <PlugInBase.h>

#include <atomic>
#include <memory>

namespace VMK {

class IPreference;

class ContextMenuPlugin2 : public PlugInBase, public IContextMenu {
public:
    // Owns `builder`.
    ContextMenuPlugin2(IProduct* product, IContextMenuBuilder* builder);
    // Lets a running build finish and queues none; the builder unpublishes the block.
    ~ContextMenuPlugin2() override;

    // Queues a refresh: the full menu while the preference is on, else the header only.
    void update() override;
    void setWindow(HWND window) override;
    // Stops refreshing: the product is going away.
    void shutdown() override;

protected:
    IContextMenuBuilder& builder() noexcept { return *m_builder; }
    IPreference* preferences() const noexcept { return m_preferences; }
    void setPreferences(IPreference* preferences) noexcept { m_preferences = preferences; }
    bool enabled() const noexcept { return m_enabled; }
    void setEnabled(bool enabled) noexcept { m_enabled = enabled; }

private:
    // On the worker.
    void refresh();

    std::atomic<bool> m_enabled{false};            // the last known "context_menu"
    IPreference* m_preferences = nullptr;          // plug-in 4, not owned
    std::unique_ptr<IContextMenuBuilder> m_builder;
    MenuRefreshQueue m_refreshes;
};

} // namespace VMK
