#pragma once
// The brand's "appsync" view model: each application of the list carries its icon file and its
// own list of actions; the user filter's count; the plug-in's save switch. A refresh that added
// programs tells the page at once.
#include "AppSyncVM.h"

namespace VMK {

class AppSyncVM_TAVO : public AppSyncVM {
public:
    explicit AppSyncVM_TAVO(IBasicPresenter* presenter);
    // Leaves the plug-in's events first, as the generic view model does: a notice from the
    // plug-in's thread must not reach this one's members while they go.
    ~AppSyncVM_TAVO() override;

    // A view model made while the plug-in already runs sends no ready notice.
    void init(IProduct* product, IStorage* storage) override;

    bool getData(std::wstring member, std::wstring& out) override;
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    bool buildConfigJson(int display, std::wstring& out) override;

private:
    // "<common data>\appsync_icons", created when missing; empty without storage.
    std::wstring iconFolder();
};

} // namespace VMK
