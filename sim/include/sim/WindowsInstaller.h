#pragma once
// Windows Installer on the machine (<installer> in the description): the components it can
// provide, by product, feature and component code. A machine without the section has no
// Windows Installer library (Msi.dll).
#include "sim/Machine.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

class WindowsInstaller : public Component {
public:
    struct InstalledComponent {
        std::wstring product;   // "{GUID}"
        std::wstring feature;
        std::wstring component; // "{GUID}"
        std::wstring path;      // the key file the component provides
    };

    explicit WindowsInstaller(Machine& machine);

    bool present() const noexcept { return present_; }
    // The key path of the component of that product and feature; codes compare without case.
    std::optional<std::wstring> provide(const std::wstring& product, const std::wstring& feature,
                                        const std::wstring& component) const;

private:
    bool present_ = false;
    std::vector<InstalledComponent> components_;
};

} // namespace sim
