#pragma once
// The "preferences" view model: the program's preferences (plug-in 4) for the pages. Members
// holding "native" answer the plain decimal text the main dialog reads at start-up; the others
// answer JSON ("run_at_startup" with a "note" that tells the person why it is not as they asked,
// when it is not). It pushes nothing to the page: the presenter itself follows the preference
// events.
#include "ViewModelBase.h"

namespace VMK {

class IAutostartState;
class IPreference;
class IProduct;

class PREFERENCE_VM : public ViewModelBase {
public:
    explicit PREFERENCE_VM(IBasicPresenter* presenter);

    // Takes the preferences plug-in, limits transparency to 120..255 and puts a stored
    // transparency outside that range back to opaque. Without the plug-in every request answers
    // false.
    void init(IProduct* product);

    bool getData(std::wstring member, std::wstring& out) override;
    // The plug-in's answer; false for an unknown member, and for a switch or transparency whose
    // value is not a decimal number (nothing changes then).
    bool setData(std::wstring member, const std::wstring& value) override;
    // Commands are accepted and ignored.
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;

private:
    IPreference* m_preferences = nullptr;     // plug-in 4, not owned
    IAutostartState* m_autostart = nullptr;   // the same plug-in's autostart refusals; may be null
};

} // namespace VMK
