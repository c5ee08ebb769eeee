#include "PlugInBase.h"

#include "IProduct.h"

namespace VMK {

PlugInBase::PlugInBase(IProduct* product, int id) : PluginTrack(product), m_product(product), m_id(id) {}

PlugInBase::~PlugInBase()
{
    dropSubscriptions();
}

bool PlugInBase::getName(std::wstring&)
{
    return false;
}

void PlugInBase::stop()
{
    exchangeState(kPluginStopping);
    if (m_product) {
        m_product->firePluginEvent(m_id, kPluginStopping);
    }
    shutdown();
    exchangeState(kPluginStopped);
    if (m_product) {
        m_product->firePluginEvent(m_id, kPluginStopped);
    }
}

void PlugInBase::onSystemEvent(int, SystemEventArgs*) {}

void PlugInBase::onDataEvent(int, DataEventArgs*) {}

void PlugInBase::onDataEvent2(int, DataEventArgs*) {}

int PlugInBase::getId()
{
    return m_id;
}

void PlugInBase::init()
{
    exchangeState(kPluginRunning);
}

int PlugInBase::getState()
{
    return m_state.load();
}

void PlugInBase::addRef()
{
    ++m_useCount;
}

void PlugInBase::release()
{
    --m_useCount;
}

void PlugInBase::shutdown() {}

bool PlugInBase::enterState(int state)
{
    if (exchangeState(state) == state) {
        return false;
    }
    if (m_product) {
        m_product->firePluginEvent(m_id, state);
    }
    return true;
}

int PlugInBase::exchangeState(int state)
{
    return m_state.exchange(state);
}

} // namespace VMK
