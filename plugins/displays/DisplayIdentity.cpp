/*
 * Builds the text identity of a display from its model id and serial, with fixed fallbacks for
 * empty parts. A display that has a twin instance gets "#" and that instance appended to its
 * serial. For example, model "ABC1234" with no serial and twin "5" gives "ABC1234 (00000000#5)".
 */
#include "DisplayIdentity.h"

namespace VMK {

namespace {

constexpr const wchar_t* kSerialWithoutText = L"00000000";

} // namespace

std::wstring displayUid(const std::wstring& modelId, const std::wstring& serialNumber)
{
    return (modelId.empty() ? std::wstring(L"Plug & Play Display") : modelId) + L" (" +
           (serialNumber.empty() ? std::wstring(kSerialWithoutText) : serialNumber) + L")";
}

std::wstring displayUidOf(const DisplayInfo& record)
{
    if (record.twinInstance.empty())
        return displayUid(record.modelId, record.serialNumber);
    return displayUid(record.modelId,
                      twinSerial(record.serialNumber.empty() ? kSerialWithoutText : record.serialNumber, record));
}

std::wstring twinSerial(const std::wstring& serial, const DisplayInfo& record)
{
    // Without a twin instance, the serial is returned as given, including an empty one.
    return record.twinInstance.empty() ? serial : serial + L"#" + record.twinInstance;
}

} // namespace VMK
