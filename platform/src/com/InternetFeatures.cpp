// The browser control's feature switches: the process-wide ones are recorded.
#include <urlmon.h>

#include <sim/ProcessSettings.h>

HRESULT WINAPI CoInternetSetFeatureEnabled(INTERNETFEATURELIST feature, DWORD flags, BOOL enable)
{
    if (feature < 0 || feature >= FEATURE_ENTRY_COUNT)
        return E_FAIL;
    if (flags != SET_FEATURE_ON_PROCESS && flags != SET_FEATURE_ON_THREAD)
        return E_INVALIDARG;
    if (flags == SET_FEATURE_ON_PROCESS)
        sim::Machine::current().component<sim::ProcessSettings>().setBrowserFeature(feature, enable != FALSE);
    return S_OK;
}
