/*
 * Holds the components listed in the description's installer section and answers lookups by
 * product, feature and component id with the component's path.
 */
#include "sim/WindowsInstaller.h"

#include "sim/Text.h"

#include <stdexcept>

namespace sim {

WindowsInstaller::WindowsInstaller(Machine& machine)
{
    const pugi::xml_node section = machine.description().child("installer");
    // Presence follows the section alone, so an empty installer section still counts as present;
    // without one the loop sees no children.
    present_ = static_cast<bool>(section);
    for (const pugi::xml_node& node : section.children("component")) {
        InstalledComponent component{fromUtf8(node.attribute("product").value()), fromUtf8(node.attribute("feature").value()),
                                     fromUtf8(node.attribute("id").value()), fromUtf8(node.attribute("path").value())};
        // The feature may be empty, but a missing product, id or path stops construction with an
        // exception.
        if (component.product.empty() || component.component.empty() || component.path.empty())
            throw std::runtime_error("machine description: an installer <component> needs product, id and path");
        components_.push_back(std::move(component));
    }
}

std::optional<std::wstring> WindowsInstaller::provide(const std::wstring& product, const std::wstring& feature,
                                                      const std::wstring& component) const
{
    for (const InstalledComponent& installed : components_) {
        // Product and component ignore case while the feature must match exactly; the first match
        // in document order wins.
        if (equalsNoCase(installed.product, product) && installed.feature == feature &&
            equalsNoCase(installed.component, component))
            return installed.path;
    }
    return std::nullopt;
}

} // namespace sim
