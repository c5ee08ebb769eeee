#include "DisplayIdentity.h"

namespace VMK {

std::wstring displayUid(const std::wstring& modelId, const std::wstring& serialNumber)
{
    return (modelId.empty() ? std::wstring(L"Plug & Play Display") : modelId) + L" (" +
           (serialNumber.empty() ? std::wstring(L"00000000") : serialNumber) + L")";
}

} // namespace VMK
