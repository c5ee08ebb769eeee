#pragma once
// The action engine's base: the displays plug-in and the translations of action names.
#include "IAppSyncAction.h"

#include <IDisplay.h>
#include <LockedMap.h>

namespace VMK {

class IProduct;

class AppSyncAction : public IAppSyncAction {
public:
    explicit AppSyncAction(IProduct* product);

    void init() override;
    bool applyToDisplays(std::list<int> displays, const AppID& id) override;
    bool getAction(int display, std::wstring& out) override { return false; }
    void clearNames() override;
    void translate(std::wstring& name) override;
    void untranslate(std::wstring& name) override;
    bool restoreAll(int unused) override { return false; }
    std::wstring getRestoreAction(int unused) override { return {}; }
    bool setRestoreAction(int unused, const std::wstring& name) override { return false; }
    // Reads the translations again from the language library.
    virtual void reloadNames() {}

protected:
    IProduct* product() const noexcept { return m_product; }

    LockedMap<std::wstring, std::wstring> m_names; // internal name -> display text
    IDisplay* m_display = nullptr;

private:
    IProduct* m_product;
};

} // namespace VMK
