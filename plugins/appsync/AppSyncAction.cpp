/*
 * Base action engine: init() finds the displays plug-in, and the name map it keeps is what
 * translate and untranslate read.
 */
#include "AppSyncAction.h"

#include "AppID.h"

#include <IPlugin.h>
#include <IProduct.h>

namespace VMK {

AppSyncAction::AppSyncAction(IProduct* product) : m_product(product) {}

void AppSyncAction::init()
{
    m_display = m_product != nullptr ? dynamic_cast<IDisplay*>(m_product->getPlugin(kDisplaysPluginId)) : nullptr;
}

bool AppSyncAction::applyToDisplays(std::list<int> displays, const AppID& id)
{
    // Identities are applied under their path, or under exeName for host keys and bare names.
    return apply(std::move(displays), id.path.empty() ? id.exeName : id.path);
}

void AppSyncAction::clearNames()
{
    m_names.clear();
    reloadNames();
}

void AppSyncAction::translate(std::wstring& name)
{
    std::wstring text;
    // A missing or empty translation leaves the name unchanged.
    if (m_names.get(name, text) && !text.empty())
        name = text;
}

void AppSyncAction::untranslate(std::wstring& name)
{
    std::map<std::wstring, std::wstring> names;
    m_names.copyTo(names);
    // Scans a copy; the first internal name in key order whose text matches wins, and unknown text
    // stays as given.
    for (const auto& [internal, text] : names) {
        if (text == name) {
            name = internal;
            return;
        }
    }
}

} // namespace VMK
