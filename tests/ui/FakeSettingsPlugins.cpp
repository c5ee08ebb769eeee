#include "FakeSettingsPlugins.h"

#include <algorithm>

namespace test {

bool RecordingPreferences::setTransparency(int alpha)
{
    // The requested value is logged before the range check. With the range 0..255, a call with 300
    // logs "transparency 300" yet stores 255; with the default range 0..0, any alpha other than 0
    // stores 0.
    sets.push_back(L"transparency " + std::to_wstring(alpha));
    // As the plug-in does: a value outside the range stores the maximum.
    transparency = alpha < least || alpha > most ? most : alpha;
    return answer;
}

void RecordingPreferences::setTransparencyRange(int minimum, int maximum)
{
    least = minimum;
    most = maximum;
}

bool RecordingPreferences::setShortcutName(const std::wstring& name)
{
    sets.push_back(L"shortcut_name " + name);
    return answer;
}

bool RecordingPreferences::record(const wchar_t* name, bool on, bool& stored)
{
    sets.push_back(std::wstring(name) + (on ? L" 1" : L" 0"));
    stored = on;
    return answer;
}

bool RecordingUtilities::record(const wchar_t* name, int value)
{
    sets.push_back(std::wstring(name) + L" " + std::to_wstring(value));
    return false; // refused: the view model still answers true
}

bool RecordingPivot::getOrientationValues(int, std::list<int>& values)
{
    // When listed is cleared, values stay untouched and the call answers false.
    if (listed)
        values = {1, 2};
    return listed;
}

VMK::SaveAnswer RecordingPivot::setPivotEnabled(int display, bool enabled)
{
    calls.push_back(L"enable " + std::to_wstring(display) + (enabled ? L" 1" : L" 0"));
    return VMK::SaveAnswer::written();
}

bool RecordingPivot::rotate(int display, int angle)
{
    calls.push_back(L"rotate " + std::to_wstring(display) + L" " + std::to_wstring(angle));
    return true;
}

bool RecordingPlaytone::update()
{
    calls.push_back(L"update");
    return answer;
}

bool RecordingPlaytone::reset(int mode)
{
    calls.push_back(L"reset " + std::to_wstring(mode));
    return answer;
}

bool RecordingPlaytone::exportTo(const std::wstring& path)
{
    calls.push_back(L"export " + path);
    return answer;
}

VMK::PlaytoneImport RecordingPlaytone::readImport(const std::wstring& path)
{
    calls.push_back(L"import " + path);
    VMK::PlaytoneImport import;
    import.readable = answer && refused.empty();
    if (import.readable)
        import.skipped = skipped;
    else
        import.problem = refused.empty() ? path + L" is not a colour-mode settings file." : refused;
    return import;
}

bool RecordingPlaytone::writeImport(const VMK::PlaytoneImport& import)
{
    calls.push_back(L"write");
    return import.readable;
}

VMK::IPlugin* SettingsProduct::getPlugin(int id)
{
    // The missing check comes before the switch, so any id can be taken away, the base product's
    // included.
    if (std::find(missing.begin(), missing.end(), id) != missing.end())
        return nullptr;
    switch (id) {
    case VMK::kPreferencePluginId:
        return &preferences;
    case VMK::kSystemUtilitiesPluginId:
        return &utilities;
    case VMK::kPivotPluginId:
        return &pivot;
    case VMK::kPresetPluginId:
        return &playtone;
    default:
        return FakeDdcProduct::getPlugin(id);
    }
}

} // namespace test
