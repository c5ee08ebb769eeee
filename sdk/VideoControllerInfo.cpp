/*
 * Asks WMI once for every Win32_VideoController object and keeps those with a description and an
 * availability as fixed-size records in WMI's order. It answers texts of one controller, chosen on
 * the first request. EnumerateCard goes through the locator, the connection, the proxy security
 * and the instance enumeration, stopping with its own code at the first failure.
 * GetControllerString calls it each time, so a failed read is retried, and then keeps the chosen
 * index for later calls. ComRef and Bstr release the COM objects and strings when their scope
 * ends.
 */
#include "VideoControllerInfo.h"

#include <DebugPrint.h>

#include <oleauto.h>
#include <wbemidl.h>

#include <cwchar>
#include <optional>

CVideoControllerInfo* g_pVideoControllerInfo = nullptr;

namespace {

// Releases a COM interface at the end of its scope.
template <class T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (p_)
            p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* get() const noexcept { return p_; }
    // Hands the slot to a creating call; it does not release a held pointer, so each ComRef is
    // filled once.
    T** put() noexcept { return &p_; }
    T* operator->() const noexcept { return p_; }

private:
    T* p_ = nullptr;
};

// A BSTR owned for one scope.
class Bstr {
public:
    explicit Bstr(const wchar_t* text) : value_(SysAllocString(text)) {}
    // SysFreeString ignores a null string, as from a failed allocation.
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const noexcept { return value_; }

private:
    BSTR value_;
};

// Copies a text into a field, cut so that its terminator fits.
void CopyField(WCHAR* field, size_t capacity, const wchar_t* text, size_t length)
{
    // capacity must be at least 1: with 256 and a 300-character text, 255 are kept and the
    // terminator goes in the last place.
    const size_t kept = length < capacity ? length : capacity - 1;
    wmemcpy(field, text, kept);
    field[kept] = L'\0';
}

// Reads a text property into a field; false when the object has no text for it.
template <size_t N>
bool ReadText(IWbemClassObject* object, const wchar_t* name, WCHAR (&field)[N])
{
    VARIANT value;
    VariantInit(&value);
    const HRESULT result = object->Get(name, 0, &value, nullptr, nullptr);
    // Only a non-null BSTR is copied; any other type, such as VT_NULL for an absent value, counts
    // as missing.
    const bool isText = SUCCEEDED(result) && value.vt == VT_BSTR && value.bstrVal;
    if (isText)
        CopyField(field, N, value.bstrVal, SysStringLen(value.bstrVal));
    // Frees the BSTR WMI allocated, after its text has been copied.
    VariantClear(&value);
    return isText;
}

// Reads a whole-number property (WMI hands 8-, 16- and 32-bit integers as VT_I4).
std::optional<INT32> ReadNumber(IWbemClassObject* object, const wchar_t* name)
{
    VARIANT value;
    VariantInit(&value);
    const HRESULT result = object->Get(name, 0, &value, nullptr, nullptr);
    std::optional<INT32> number;
    // Any other type, including VT_NULL, leaves the optional empty.
    if (SUCCEEDED(result) && value.vt == VT_I4)
        number = value.lVal;
    VariantClear(&value);
    return number;
}

// One controller's record; nothing when its description or availability is missing. A record
// without driver date or installed drivers is kept, marked incomplete, with those texts empty:
// some drivers leave them out, and the controller is still the one the PC runs on.
std::optional<sVideoController> ReadController(IWbemClassObject* object)
{
    sVideoController controller{};
    // Without a description the object is dropped before anything else is read.
    if (!ReadText(object, L"Description", controller.szNativeDriver))
        return std::nullopt;
    DebugPrint(L"CVideoControllerInfo::EnumerateCard(), szNativeDriver %s\n", controller.szNativeDriver);
    controller.bComplete = TRUE;
    if (!ReadText(object, L"DriverDate", controller.szNativeDriverDate)) {
        controller.szNativeDriverDate[0] = L'\0';
        controller.bComplete = FALSE;
    }
    DebugPrint(L"CVideoControllerInfo::EnumerateCard(), szNativeDriverDate %s\n", controller.szNativeDriverDate);
    if (!ReadText(object, L"InstalledDisplayDrivers", controller.szInstalledDriver)) {
        controller.szInstalledDriver[0] = L'\0';
        controller.bComplete = FALSE;
    }
    DebugPrint(L"CVideoControllerInfo::EnumerateCard(), szInstalledDriver %s\n", controller.szInstalledDriver);
    // Some drivers leave the version out; the controller is still worth listing.
    if (!ReadText(object, L"DriverVersion", controller.szNativeDriverVersion))
        controller.szNativeDriverVersion[0] = L'\0';
    DebugPrint(L"CVideoControllerInfo::EnumerateCard(), szNativeDriverVersion %s\n",
               controller.szNativeDriverVersion);
    // Availability is read last, so a controller lacking it is dropped even after its texts were
    // read.
    const std::optional<INT32> availability = ReadNumber(object, L"Availability");
    if (!availability)
        return std::nullopt;
    controller.nAvailability = *availability;
    DebugPrint(L"CVideoControllerInfo::EnumerateCard(), pVController->nAvailability %d\n", controller.nAvailability);
    return controller;
}

const WCHAR* FieldText(const sVideoController& controller, int field)
{
    switch (field) {
    case CVideoControllerInfo::Description:
        return controller.szNativeDriver;
    case CVideoControllerInfo::DriverDate:
        return controller.szNativeDriverDate;
    case CVideoControllerInfo::InstalledDisplayDrivers:
        return controller.szInstalledDriver;
    case CVideoControllerInfo::DriverVersion:
        return controller.szNativeDriverVersion;
    default:
        // A field outside 0 to 3 gives null, which GetControllerString answers with 0 and nothing
        // written.
        return nullptr;
    }
}

} // namespace

int CVideoControllerInfo::EnumerateCard()
{
    // A completed read is never repeated; m_enumerated is set only after the instance loop, so
    // earlier failures leave it 0.
    if (m_enumerated)
        return 0;

    ComRef<IWbemLocator> locator;
    HRESULT result = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                      reinterpret_cast<void**>(locator.put()));
    if (FAILED(result)) {
        DebugPrint(L"CVideoControllerInfo::EnumerateCard(), failed to create IWbemLocator object with error code 0x%x \n",
                   result);
        return -1;
    }
    ComRef<IWbemServices> services;
    const Bstr cimv2(L"\\\\.\\root\\cimv2");
    result = locator->ConnectServer(cimv2.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.put());
    if (FAILED(result)) {
        DebugPrint(L"CVideoControllerInfo::EnumerateCard(), failed to connect with error code 0x%x \n", result);
        return -2;
    }
    // Sets authentication and impersonation on the proxy, which the WMI calls through services
    // need.
    result = CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    if (FAILED(result)) {
        DebugPrint(L"CVideoControllerInfo::EnumerateCard(), failed to set proxy blanket with error code 0x%x \n",
                   result);
        return -3;
    }
    ComRef<IEnumWbemClassObject> instances;
    const Bstr className(L"Win32_VideoController");
    result = services->CreateInstanceEnum(className.get(), WBEM_FLAG_SHALLOW, nullptr, instances.put());
    if (FAILED(result)) {
        DebugPrint(L"CVideoControllerInfo::EnumerateCard(), failed to create instance with error code 0x%x \n",
                   result);
        return -4;
    }

    for (;;) {
        ComRef<IWbemClassObject> object;
        ULONG returned = 0;
        // One object per call; the loop ends on a failure or when no object comes back at the end
        // of the list, and the controllers read so far are kept.
        result = instances->Next(WBEM_INFINITE, 1, object.put(), &returned);
        if (FAILED(result) || returned == 0)
            break;
        DebugPrint(L"CVideoControllerInfo::EnumerateCard(), enumeration results\n");
        if (std::optional<sVideoController> controller = ReadController(object.get()))
            m_controllers.push_back(*controller);
    }
    DebugPrint(L"CVideoControllerInfo::EnumerateCard(), enumeration with error code: %d\n", result);
    // Also reached when Next failed midway, so a partial list counts as read.
    m_enumerated = 1;
    return 0;
}

int CVideoControllerInfo::GetControllerString(int field, WCHAR* buffer, size_t capacity)
{
    // The result is ignored: a failed read leaves the list empty, which ends in -1 below, and the
    // next call tries again.
    EnumerateCard();
    if (m_selected < 0) {
        // A complete record first; an incomplete one only when no available controller has one.
        for (const BOOL wantComplete : {TRUE, FALSE}) {
            for (size_t i = 0; i < m_controllers.size() && m_selected < 0; ++i) {
                const INT32 availability = m_controllers[i].nAvailability;
                if ((availability == 3 || availability == 8) && (!wantComplete || m_controllers[i].bComplete))
                    m_selected = static_cast<INT32>(i);
            }
        }
        if (m_selected < 0)
            return -1;
    }
    const WCHAR* text = FieldText(m_controllers[static_cast<size_t>(m_selected)], field);
    if (!text)
        return 0;
    const size_t length = wcslen(text);
    // The terminator needs a place too: a 5-character text needs capacity 6.
    if (!buffer || capacity <= length)
        return -2;
    wmemcpy(buffer, text, length + 1);
    return 0;
}
