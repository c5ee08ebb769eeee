/*
 * Serves one of the machine's two WMI namespaces, chosen at construction. ExecQuery and
 * CreateInstanceEnum return enumerators over the namespace's class, and namespaceNamed turns a
 * connection path into a namespace. Every other IWbemServices method, the asynchronous ones
 * included, reports WBEM_E_NOT_SUPPORTED.
 */
#pragma once
// The services of a namespace this machine provides (root\WMI, root\cimv2): instance
// enumerations and WQL queries of the form "SELECT <properties> FROM <class>" over its classes.
#include "com/ComObject.h"

#include <wbemidl.h>

#include <optional>
#include <string>

namespace win32::wmi {

class WmiServices final : public com::ComObject<IWbemServices> {
public:
    // RootWmi holds the brightness class and RootCimV2 the video controller class. enumerate
    // treats any value other than RootCimV2 as root\WMI.
    enum class Namespace { RootWmi, RootCimV2 };

    // WmiLocator::ConnectServer creates this for a path that namespaceNamed accepted; the
    // namespace cannot change afterwards.
    explicit WmiServices(Namespace name) : ComObject(IID_IWbemServices), namespace_(name) {}

    // The namespace a path names, nothing for one the machine does not provide. Paths are
    // compared without case; "\\.\root\wmi", "\\localhost\ROOT\WMI" and "root/wmi" all name root\WMI.
    static std::optional<Namespace> namespaceNamed(const std::wstring& path);

    // Sets *ppEnum to null after the argument checks. Only the language "WQL", in any case, is
    // accepted; any other gives WBEM_E_INVALID_QUERY_TYPE. A text that is not "SELECT <properties>
    // FROM <class>" fails with WBEM_E_INVALID_QUERY before any class is looked up. lFlags reaches
    // enumerate, where only WBEM_FLAG_RETURN_IMMEDIATELY matters.
    HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR strQueryLanguage, const BSTR strQuery, LONG lFlags,
                                        IWbemContext* pCtx, IEnumWbemClassObject** ppEnum) override;

    // Namespaces cannot be opened from here; a caller connects to each one through the locator.
    HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR, LONG, IWbemContext*, IWbemServices**, IWbemCallResult**) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink*) override { return WBEM_E_NOT_SUPPORTED; }
    HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG, IWbemObjectSink**) override { return WBEM_E_NOT_SUPPORTED; }
    // Single objects cannot be fetched by path, so each instance must come from an enumeration.
    HRESULT STDMETHODCALLTYPE GetObject(const BSTR, LONG, IWbemContext*, IWbemClassObject**, IWbemCallResult**) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    // Nothing can be written: classes and instances can be neither put nor deleted.
    HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    // Classes cannot be listed; only the instances of a known class name can.
    HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    // strFilter is the class name itself, and unlike ExecQuery no query text is parsed. Sets
    // *ppEnum to null first, and fails with WBEM_E_INVALID_PARAMETER when ppEnum or strFilter is
    // null.
    HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR strFilter, LONG lFlags, IWbemContext* pCtx,
                                                 IEnumWbemClassObject** ppEnum) override;
    HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    // No asynchronous call is served. Passing WBEM_FLAG_RETURN_IMMEDIATELY to ExecQuery or
    // CreateInstanceEnum gives the semisynchronous path instead.
    HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    // Event queries are not offered, either synchronously or asynchronously.
    HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR, const BSTR, LONG, IWbemContext*,
                                                    IEnumWbemClassObject**) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*,
                                                         IWbemObjectSink*) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    // WMI methods cannot be run through this namespace.
    HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*,
                                         IWbemClassObject**, IWbemCallResult**) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*,
                                              IWbemObjectSink*) override
    {
        return WBEM_E_NOT_SUPPORTED;
    }

private:
    // The enumerator over a class's instances, or the failure of the class's provider.
    HRESULT enumerate(const std::wstring& className, LONG flags, IEnumWbemClassObject** ppEnum);

    // Chooses which class enumerate offers.
    Namespace namespace_;
};

} // namespace win32::wmi
