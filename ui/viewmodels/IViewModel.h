#pragma once
// A view model: answers page-script requests for one feature. The presenter hands it the
// member (the text after the first dot of the page's name). Called on the dialog's thread.
#include <Object.h>

#include <string>

namespace VMK {

class IViewModel : public Object {
public:
    ~IViewModel() override = default;
    // The member's state, usually as a JSON object text; false when the member is unknown.
    virtual bool getData(std::wstring member, std::wstring& out) = 0;
    // Changes the member; false when it is unknown or the change was refused.
    virtual bool setData(std::wstring member, const std::wstring& value) = 0;
    // Runs the member as a command; false when it is unknown or failed.
    virtual bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) = 0;
};

} // namespace VMK
