// The WMI query that tells built-in panels apart: root\WMI, WmiMonitorBrightness, InstanceName.
#include "support/MachineTest.h"

#include <windows.h>
#include <wbemidl.h>

#include <string>

namespace {

constexpr const char* kLaptop = R"(<machine name="laptop"><displays><adapter name="Intel UHD" sources="2">
  <monitor id="panel" output="edp" model="SHP1449" instance="4&amp;2b1c3a3f&amp;0&amp;UID265988"/>
  <monitor id="desk" output="hdmi" model="DEL40EE"/>
</adapter></displays></machine>)";

// One COM pointer, released at the end of the scope.
template <class T>
struct Held {
    // Holds one COM reference and releases it once when the scope ends; a null pointer is skipped,
    // so a call that failed and left the slot empty is fine.
    T* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
    // Hands the slot itself to a COM call that writes an interface pointer into it, so the Held
    // takes ownership of what the call returns.
    T** out() { return &p; }
    T* operator->() { return p; }
};

struct Bstr {
    // Both strings are released in the destructor, so they live exactly as long as the COM call
    // they are passed to.
    explicit Bstr(const wchar_t* text) : value(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(value); }
    BSTR value;
};

class WmiTest : public test::MachineTest {
protected:
    explicit WmiTest(const char* description = "") : MachineTest(1.0, description) {}

    // Locator, root\WMI, the proxy blanket: the steps every caller takes.
    HRESULT connect(Held<IWbemServices>& services, const wchar_t* path = L"ROOT\\WMI")
    {
        Held<IWbemLocator> locator;
        // Each failing step returns its HRESULT at once; whatever was already written into
        // `services` is still released by the caller's Held.
        HRESULT result = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                          reinterpret_cast<void**>(locator.out()));
        if (FAILED(result))
            return result;
        Bstr name(path);
        result = locator->ConnectServer(name.value, nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.out());
        if (FAILED(result))
            return result;
        // The result of the proxy-blanket call is what connect returns, so S_OK means every step
        // succeeded.
        return CoSetProxyBlanket(services.p, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    }

    // The default flags make a semi-synchronous query whose errors may only show up at Next;
    // passing WBEM_FLAG_FORWARD_ONLY alone makes ExecQuery itself report them.
    HRESULT query(IWbemServices* services, const wchar_t* text, Held<IEnumWbemClassObject>& found,
                  LONG flags = WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, const wchar_t* language = L"WQL")
    {
        Bstr wql(language), query(text);
        return services->ExecQuery(wql.value, query.value, flags, nullptr, found.out());
    }
};

class LaptopWmiTest : public WmiTest {
protected:
    LaptopWmiTest() : WmiTest(kLaptop) {}
};

// The expected name joins "DISPLAY\", the monitor's model, a backslash, its instance (with &amp;
// read as &), and "_0".
TEST_F(LaptopWmiTest, TheBuiltInPanelIsNamedWithItsPnpIdBetweenBackslashes)
{
    Held<IWbemServices> services;
    ASSERT_EQ(connect(services), S_OK);
    Held<IEnumWbemClassObject> found;
    ASSERT_EQ(query(services.p, L"SELECT * FROM WmiMonitorBrightness", found), S_OK);

    IWbemClassObject* objects[2] = {};
    ULONG returned = 0;
    // Asking for two objects when only one exists gives WBEM_S_FALSE with returned set to 1, which
    // shows that exactly one panel is listed.
    EXPECT_EQ(found->Next(WBEM_INFINITE, 2, objects, &returned), WBEM_S_FALSE);
    ASSERT_EQ(returned, 1u);
    // Takes ownership of the single returned object; objects[1] was never filled.
    Held<IWbemClassObject> panel{objects[0]};

    VARIANT value;
    VariantInit(&value);
    CIMTYPE type = 0;
    ASSERT_EQ(panel->Get(L"InstanceName", 0, &value, &type, nullptr), WBEM_S_NO_ERROR);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(type, CIM_STRING);
    EXPECT_EQ(std::wstring(value.bstrVal, SysStringLen(value.bstrVal)), L"DISPLAY\\SHP1449\\4&2b1c3a3f&0&UID265988_0");
    // VariantClear frees the BSTR, so `value` can be reused for the next Get.
    VariantClear(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);

    // The property is named in lowercase here and is still found, as a one-byte unsigned value.
    ASSERT_EQ(panel->Get(L"currentbrightness", 0, &value, nullptr, nullptr), WBEM_S_NO_ERROR);
    EXPECT_EQ(value.vt, VT_UI1);
    EXPECT_EQ(panel->Get(L"NoSuchProperty", 0, &value, nullptr, nullptr), WBEM_E_NOT_FOUND);

    // Once the enumerator is exhausted, Next keeps returning WBEM_S_FALSE with nothing returned.
    EXPECT_EQ(found->Next(WBEM_INFINITE, 1, objects, &returned), WBEM_S_FALSE);
    EXPECT_EQ(returned, 0u);
}

TEST_F(WmiTest, ADesktopWithoutPanelsHasNoBrightnessProvider)
{
    Held<IWbemServices> services;
    ASSERT_EQ(connect(services), S_OK);
    Held<IEnumWbemClassObject> found;
    ASSERT_EQ(query(services.p, L"SELECT * FROM WmiMonitorBrightness", found), S_OK);
    IWbemClassObject* object = nullptr;
    // The value 7 shows that Next writes 0 into `returned` instead of leaving it untouched.
    ULONG returned = 7;
    // The semi-synchronous query succeeds, and the missing provider is only reported when Next is
    // called.
    EXPECT_EQ(found->Next(WBEM_INFINITE, 1, &object, &returned), WBEM_E_NOT_SUPPORTED);
    EXPECT_EQ(returned, 0u);

    Held<IEnumWbemClassObject> synchronous;
    EXPECT_EQ(query(services.p, L"SELECT * FROM WmiMonitorBrightness", synchronous, WBEM_FLAG_FORWARD_ONLY),
              WBEM_E_NOT_SUPPORTED);
    EXPECT_EQ(synchronous.p, nullptr);
}

TEST_F(WmiTest, WrongRequestsGetWmisErrors)
{
    Held<IWbemServices> services;
    // An unknown namespace fails at ConnectServer; a lowercase path with the local-machine prefix
    // still reaches root\WMI.
    EXPECT_EQ(connect(services, L"root\\SecurityCenter2"), WBEM_E_INVALID_NAMESPACE);
    Held<IWbemServices> local;
    ASSERT_EQ(connect(local, L"\\\\.\\root\\wmi"), S_OK);

    struct Case {
        const wchar_t* language;
        const wchar_t* text;
        HRESULT expected;
    };
    // A language other than WQL, a SELECT with no property list, a verb other than SELECT, and a
    // class outside the namespace each fail at ExecQuery and leave no enumerator.
    const Case cases[] = {
        {L"SQL", L"SELECT * FROM WmiMonitorBrightness", WBEM_E_INVALID_QUERY_TYPE},
        {L"WQL", L"SELECT FROM WmiMonitorBrightness", WBEM_E_INVALID_QUERY},
        {L"WQL", L"DELETE * FROM WmiMonitorBrightness", WBEM_E_INVALID_QUERY},
        {L"WQL", L"SELECT * FROM Win32_DesktopMonitor", WBEM_E_INVALID_CLASS},
    };
    for (const Case& c : cases) {
        Held<IEnumWbemClassObject> found;
        EXPECT_EQ(query(local.p, c.text, found, WBEM_FLAG_FORWARD_ONLY, c.language), c.expected);
        EXPECT_EQ(found.p, nullptr);
    }

    void* object = nullptr;
    // An interface ID given as a class is not registered; a locator asked for IWbemServices
    // refuses the interface and leaves `object` null.
    EXPECT_EQ(CoCreateInstance(IID_IWbemServices, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemServices, &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

} // namespace
