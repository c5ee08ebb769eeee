#pragma once
// A view model that reads or writes monitors through the DDC/CI plug-in says for which members.
// While the plug-in enumerates, the presenter holds those members back (they would answer from
// a cache being rebuilt or queue work on a bus being probed) and lets every other request
// through.
#include <string>

namespace VMK {

class IDdcClient {
public:
    virtual ~IDdcClient() = default;
    // True when answering `member` calls the DDC/CI plug-in.
    virtual bool readsDdc(const std::wstring& member) = 0;
};

} // namespace VMK
