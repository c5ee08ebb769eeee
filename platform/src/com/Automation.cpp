// Automation strings and variants. A BSTR points at its characters, with the length in bytes
// stored just before them and a terminating zero after them.
#include <oleauto.h>

#include <cstdlib>
#include <cstring>

namespace {

using LengthPrefix = uint32_t;

} // namespace

BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    const size_t bytes = size_t{ui} * sizeof(OLECHAR);
    auto* block = static_cast<uint8_t*>(std::malloc(sizeof(LengthPrefix) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const auto prefix = static_cast<LengthPrefix>(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* text = reinterpret_cast<OLECHAR*>(block + sizeof(LengthPrefix));
    if (strIn)
        std::memcpy(text, strIn, bytes);
    else
        std::memset(text, 0, bytes);
    text[ui] = L'\0';
    return text;
}

BSTR WINAPI SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    UINT length = 0;
    while (psz[length])
        ++length;
    return SysAllocStringLen(psz, length);
}

void WINAPI SysFreeString(BSTR bstrString)
{
    if (bstrString)
        std::free(reinterpret_cast<uint8_t*>(bstrString) - sizeof(LengthPrefix));
}

UINT WINAPI SysStringLen(BSTR pbstr)
{
    if (!pbstr)
        return 0;
    LengthPrefix bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<uint8_t*>(pbstr) - sizeof(LengthPrefix), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

void WINAPI VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg)
        return;
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

HRESULT WINAPI VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    if (pvarg->vt == VT_BSTR)
        SysFreeString(pvarg->bstrVal);
    else if (pvarg->vt == VT_UNKNOWN && pvarg->punkVal)
        pvarg->punkVal->Release();
    pvarg->vt = VT_EMPTY;
    pvarg->llVal = 0;
    return S_OK;
}
