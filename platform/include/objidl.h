/*
 * Declares three COM interface families with their interface ids: the global interface table,
 * persistent files and data objects. A pointer registered in the table stays there under its
 * cookie until revoked by that cookie, and any thread can take out a new pointer of the interface
 * it asks for. IPersistFile loads and saves an object by path with STGM access values. The records
 * IDataObject passes are only forward-declared, so callers can hand their pointers on but not
 * build them.
 */
#pragma once
// The global interface table: a process-wide table where an interface pointer is registered
// under a cookie, so that any thread of the process can take it out again.
#include <windows.h>

#include "unknwn.h"

// {00000146-0000-0000-C000-000000000046}
inline constexpr IID IID_IGlobalInterfaceTable = {0x00000146, 0x0000, 0x0000,
                                                  {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000323-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_StdGlobalInterfaceTable = {0x00000323, 0x0000, 0x0000,
                                                        {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Obtained by creating CLSID_StdGlobalInterfaceTable with IID_IGlobalInterfaceTable.
struct IGlobalInterfaceTable : public IUnknown {
    // The table takes its own reference to pUnk, so the caller may release its own after the
    // cookie is written.
    virtual HRESULT STDMETHODCALLTYPE RegisterInterfaceInGlobal(IUnknown* pUnk, REFIID riid, DWORD* pdwCookie) = 0;
    // Drops the table's reference; the cookie names nothing afterwards.
    virtual HRESULT STDMETHODCALLTYPE RevokeInterfaceFromGlobal(DWORD dwCookie) = 0;
    // The pointer written to ppv carries a reference the caller releases.
    virtual HRESULT STDMETHODCALLTYPE GetInterfaceFromGlobal(DWORD dwCookie, REFIID riid, void** ppv) = 0;
};

// ---- Persistent objects ----
#define STGM_READ 0x00000000L
// STGM_READ is zero, so read access holds whenever no access bit is set; WRITE and READWRITE are
// alternative modes.
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L

// {0000010C-0000-0000-C000-000000000046}
inline constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {0000010B-0000-0000-C000-000000000046}
inline constexpr IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IPersist : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) = 0;
};

// IPersistFile's methods follow IPersist's GetClassID in the vtable, so the declaration order in
// both structs must stay as it is.
struct IPersistFile : public IPersist {
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    // dwMode takes one of the STGM access values above.
    virtual HRESULT STDMETHODCALLTYPE Load(LPCWSTR pszFileName, DWORD dwMode) = 0;
    // With fRemember the object takes the path as its current file; SaveCompleted follows such a
    // save.
    virtual HRESULT STDMETHODCALLTYPE Save(LPCWSTR pszFileName, BOOL fRemember) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveCompleted(LPCWSTR pszFileName) = 0;
    // The path comes back in memory the caller frees with CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE GetCurFile(LPWSTR* ppszFileName) = 0;
};

// ---- Data transfer ----
struct tagFORMATETC;
using FORMATETC = tagFORMATETC;
// Declared only, so their contents cannot be read through this header.
struct tagSTGMEDIUM;
using STGMEDIUM = tagSTGMEDIUM;
struct IEnumFORMATETC;
struct IAdviseSink;
struct IEnumSTATDATA;

// DV_E_FORMATETC answers a format the object does not offer; OLE_E_ADVISENOTSUPPORTED answers
// advise calls it does not support.
#define DV_E_FORMATETC ((HRESULT)0x80040064L)
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003L)

// {0000010E-0000-0000-C000-000000000046}
inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// What a drag carries. The machine's drags carry shell items only, read through
// SHCreateShellItemArrayFromDataObject; the clipboard formats are not offered.
struct IDataObject : public IUnknown {
    // The order of these methods is the vtable layout callers rely on.
    virtual HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pformatetc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
    virtual HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                                              DWORD* pdwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
};
using LPDATAOBJECT = IDataObject*;
