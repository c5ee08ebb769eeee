#pragma once
// The brand's default view model ("default"): the information page's display details and the
// commercial-monitor flag on top of the general information.
#include "DefaultVM.h"
#include "IDdcClient.h"

namespace VMK {

class VM_Tavo : public DefaultVM, public IDdcClient {
public:
    explicit VM_Tavo(IBasicPresenter* presenter);

    // "info.has_commercial", then the general information.
    bool getData(std::wstring member, std::wstring& out) override;
    // Every other setData answers false.
    bool setData(std::wstring member, const std::wstring& value) override;
    bool getDisplayJson(std::wstring& out) override;
    // "info.display" and "info.has_commercial" read VCP values.
    bool readsDdc(const std::wstring& member) override;

private:
    bool getCommercialJson(std::wstring& out);
};

} // namespace VMK
