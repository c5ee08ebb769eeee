/*
 * Forwards the plug-in's calls to its builder: update hands a coalesced refresh to the product's
 * worker, where refresh picks the full build or the header-only block from the enabled flag.
 */
#include "ContextMenuPlugin2.h"

#include <IExecute.h>
#include <IProduct.h>

namespace VMK {

ContextMenuPlugin2::ContextMenuPlugin2(IProduct* product, IContextMenuBuilder* builder)
    : PlugInBase(product, kContextMenuPluginId), m_builder(builder), m_refreshes([this] { refresh(); })
{
}

ContextMenuPlugin2::~ContextMenuPlugin2()
{
    // Closing waits for a running refresh, so the builder is not used once this object goes.
    m_refreshes.close();
}

void ContextMenuPlugin2::update()
{
    // A product that is not an IExecute casts to null, and the queue then drops the request.
    m_refreshes.request(dynamic_cast<IExecute*>(product()));
}

void ContextMenuPlugin2::setWindow(HWND window)
{
    m_builder->setWindow(window);
}

void ContextMenuPlugin2::shutdown()
{
    m_refreshes.close();
}

void ContextMenuPlugin2::refresh()
{
    if (m_enabled)
        m_builder->build();
    else
        m_builder->publishEmpty();
}

} // namespace VMK
