#pragma once
// The "mouse" view model (also named "utilities"): the user's mouse settings on the pages'
// 1..100 scale and the Magnifier and On-Screen Keyboard switches, through plug-in 38.
#include "ViewModelBase.h"

namespace VMK {

class IProduct;
class ISystemUtilities;

class UtilitiesVM : public ViewModelBase {
public:
    UtilitiesVM() = default;

    // Takes (and so creates) the system-utilities plug-in; null without a product.
    void init(IProduct* product);

    bool getData(std::wstring member, std::wstring& out) override;
    // True for the five known members whatever the plug-in did (the page reads the value back
    // to see what took); false for any other. A value that is not a number reads as 0.
    bool setData(std::wstring member, const std::wstring& value) override;

private:
    ISystemUtilities* m_utilities = nullptr; // plug-in 38, not owned
};

} // namespace VMK
