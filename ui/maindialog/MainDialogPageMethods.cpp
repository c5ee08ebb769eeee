// The main dialog's external object: the page methods in the order of the dispatch table.
// Five of them are the general route into the presenter; the others are older fixed methods
// (window control, application-sync shortcuts, the older colour profiles and sliders, the GUI
// size, the language code, the support and upgrade pages, the background colour).
#include "CTintwellDlg.h"

#include "LegacyColourModes.h"
#include "LegacyProfilePages.h"
#include "ProfileFiles.h"

#include "presenter/CurrentProduct.h"
#include "presenter/IZoomHelper.h"
#include "presenter/PresenterTAVO.h"
#include "profiles/ColorProfile.h"
#include "viewmodels/StoreRefusal.h"

#include <BrandDisplays.h>
#include <BrandMonitors.h>
#include <CurrentMode.h>
#include <DebugPrint.h>
#include <IContextMenu.h>
#include <IDisplay.h>
#include <LanguageCodes.h>
#include <ProductKey.h>
#include <RegistryKey.h>
#include <SupportLinks.h>
#include <ValueCheck.h>
#include <WindowAlpha.h>

#include <algorithm>
#include <cstring>

namespace VMK {
namespace {

// "%d,%s" of jsAppTuneTableChanged fits a buffer of this many characters with its terminator.
constexpr size_t kAppTuneArgumentBuffer = 120;
// Colour mode the colour-temperature slider writes.
constexpr DWORD kColourTemperatureMode = 13;
// Mode number that jsGetColorTemperature and jsSetColorTemperature pass to ColorProfile::load, so
// both read and write the same profile.
constexpr int32_t kColourTemperatureProfile = 1;
// jsResetViewmode's argument for every mode at once.
constexpr int32_t kEveryMode = 255;

using Arguments = std::vector<ExternalValue>;

// Reads argument `index` as text; the index is not checked against the argument count, so it must
// stay within the types the method was registered with.
std::wstring text(const Arguments& arguments, size_t index)
{
    return arguments[index].asText();
}

// The argument's number cast to int; the same index rule as text() holds.
int integer(const Arguments& arguments, size_t index)
{
    return static_cast<int>(arguments[index].asNumber());
}

// The argument's number cast to DWORD, for the methods registered with UI4 arguments.
DWORD unsignedInteger(const Arguments& arguments, size_t index)
{
    return static_cast<DWORD>(arguments[index].asNumber());
}

// Empty when the displays plug-in is not loaded, so callers see zero displays rather than a null.
std::list<DisplayInfo> activeDisplays()
{
    std::list<DisplayInfo> records;
    if (auto* displays = currentPlugin<IDisplay>(kDisplaysPluginId))
        displays->getActiveDisplayInfos(records);
    return records;
}

// Creates the product key under HKEY_CURRENT_USER when it is missing and stores `value` as a
// four-byte REG_DWORD; when the key cannot be opened, nothing is written and nothing is reported.
void writeUserDword(const wchar_t* name, DWORD value)
{
    const RegistryKey key = RegistryKey::create(HKEY_CURRENT_USER, kProductKey, KEY_SET_VALUE);
    if (key.valid())
        key.setValue(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// Shared result of every method registered with no result type.
const ExternalValue kNothing;

} // namespace

// Registers each page method with its name, argument types, result type and handler; getData,
// setData, call, getCookie and setCookie forward to the presenter, and the rest run the fixed
// behaviour inline.
void CTintwellDlg::addPageMethods()
{
    using T = ExternalType;
    ExternalMethodTable& methods = externalMethods();
    // Reads m_presenter at call time rather than when registered, so a presenter made later is
    // used; without one, every presenter route answers an empty string and does nothing.
    auto presenterCall = [this](const wchar_t* name, const std::wstring& arguments) {
        return m_presenter ? m_presenter->call(name, arguments.c_str()) : std::wstring();
    };

    methods.add(L"jsGetAppTuneConfig", {}, T::BSTR, [presenterCall](const Arguments&) {
        DebugPrint(L"[CTintwellDlg::jsGetAppTuneConfig]\n");
        return ExternalValue::text(presenterCall(L"appsync.get_config", L""));
    });
    methods.add(L"jsAppTuneTableChanged", {T::I4, T::BSTR}, T::I4, [presenterCall](const Arguments& arguments) {
        DebugPrint(L"jsAppTuneTableChange: %d, %s\n", integer(arguments, 0), text(arguments, 1).c_str());
        // Joins the row number and the text with a comma, e.g. (3, L"app.exe") becomes
        // "3,app.exe"; a longer result is then cut to 119 characters, one short of
        // kAppTuneArgumentBuffer.
        std::wstring argument = std::to_wstring(integer(arguments, 0)) + L"," + text(arguments, 1);
        argument.resize(std::min(argument.size(), kAppTuneArgumentBuffer - 1));
        presenterCall(L"appsync.set_action", argument);
        return ExternalValue::number(0);
    });
    methods.add(L"jsAppTuneDeleteApp", {T::I4}, T::I4, [presenterCall](const Arguments& arguments) {
        DebugPrint(L"jsAppTuneDeleteItem: %d\n", integer(arguments, 0));
        presenterCall(L"appsync.delete", std::to_wstring(integer(arguments, 0)));
        return ExternalValue::number(0);
    });
    methods.add(L"jsAppTuneRefresh", {}, T::I4, [presenterCall](const Arguments&) {
        DebugPrint(L"[CTintwellDlg::jsAppTuneRefresh]\n");
        presenterCall(L"appsync.refresh", L"");
        return ExternalValue::number(0);
    });
    methods.add(L"jsAppTuneBrowse", {}, T::I4, [presenterCall](const Arguments&) {
        DebugPrint(L"[CTintwellDlg::jsAppTuneBrowse]\n");
        presenterCall(L"appsync.browse", L"");
        return ExternalValue::number(0);
    });
    methods.add(L"jsSetAppTune", {T::I4}, T::none, [presenterCall](const Arguments& arguments) {
        DebugPrint(L"[CTintwellDlg::jsSetAppTune]\n");
        // The presenter gets "1" for any nonzero value, so 5 switches sync on there while 5 itself
        // goes to the registry.
        const int on = integer(arguments, 0);
        presenterCall(L"appsync.enable", on != 0 ? L"1" : L"0");
        // The value as the page gave it, not the switch it made of it.
        writeUserDword(L"ApplicationSync", static_cast<DWORD>(on));
        return kNothing;
    });
    methods.add(L"jsSupportedDisplay", {}, T::I4, [](const Arguments&) {
        DebugPrint(L"[CTintwellDlg::jsGetSupportedDisplay]\n");
        // Counts only the active displays the brand check accepts; this is 0 when the displays
        // plug-in is absent.
        const int count = CountBrandDisplays(activeDisplays());
        DebugPrint(L"jsGetSupportedDisplay: %d\n", count);
        return ExternalValue::number(count);
    });
    methods.add(L"jsGetTechnicolor", {}, T::I4, [](const Arguments&) {
        DebugPrint(L"[CTintwellDlg::jsGetTechnicolor]\n");
        int found = 0;
        // Answers 1 when any active display's model id matches the fixed id, ignoring case; 0 when
        // none does or no plug-in is loaded.
        for (const DisplayInfo& display : activeDisplays()) {
            if (lstrcmpiW(display.modelId.c_str(), L"QDV7B41") == 0)
                found = 1;
        }
        DebugPrint(L"jsGetTechnicolor %d\n", found);
        return ExternalValue::number(found);
    });
    methods.add(L"jsGetMode", {}, T::I4, [](const Arguments&) {
        // Reports the mode stored in the registry, not m_currentMode, so it can differ from what
        // jsSetMode last chose for the sliders.
        const DWORD mode = ReadCurrentMode();
        DebugPrint(L"jsGetColorSpace %d\n", static_cast<int>(mode));
        return ExternalValue::number(static_cast<int>(mode));
    });
    methods.add(L"jsSetMode", {T::UI4}, T::none, [this](const Arguments& arguments) {
        const DWORD mode = unsignedInteger(arguments, 0);
        DebugPrint(L"jsSetColorSpace: %d\n", static_cast<int>(mode));
        // Only the eight modes have profiles and a colour-mode value.
        DWORD value = 0;
        // A mode LegacyColourModeValue rejects leaves m_currentMode as it was, and it is still the
        // mode the slider and profile calls use.
        if (LegacyColourModeValue(mode, value))
            m_currentMode = mode;
        return kNothing;
    });
    methods.add(L"jsShowUI", {}, T::none, [this](const Arguments&) {
        showUi();
        return kNothing;
    });
    methods.add(L"jsHideUI", {}, T::none, [this](const Arguments&) {
        // Guarded by m_visible, so a second call does nothing, and the flag stays in step with the
        // window's state.
        if (m_visible) {
            DebugPrint(L"jsHideUI\n");
            m_visible = false;
            ShowWindow(hwnd(), SW_HIDE);
        }
        return kNothing;
    });
    methods.add(L"jsCloseWindow", {}, T::none, [this](const Arguments&) {
        endDialog(1);
        return kNothing;
    });
    methods.add(L"jsCloseApp", {}, T::none, [](const Arguments&) {
        // Ends the thread's message loop with exit code 1, not only this dialog.
        PostQuitMessage(1);
        return kNothing;
    });
    methods.add(L"jsMinimizeWindow", {}, T::none, [this](const Arguments&) {
        // The dialog's own window is minimised directly; when the page lives in a separate view,
        // the view is asked instead, and a failure is only logged.
        if (showsOwnWindow())
            ShowWindow(hwnd(), SW_MINIMIZE);
        else if (!view()->minimizePageWindow())
            DebugPrint(L"jsMinimizeWindow: the page's window could not be minimised\n");
        return kNothing;
    });
    methods.add(L"jsResizeUI", {T::UI4, T::UI4}, T::none, [this](const Arguments& arguments) {
        resizeUi(unsignedInteger(arguments, 0), unsignedInteger(arguments, 1));
        return kNothing;
    });
    methods.add(L"jsSetSliderValue", {T::BSTR, T::I4}, T::none, [this](const Arguments& arguments) {
        DebugPrint(L"[CTintwellDlg::jsSetSliderValue] %s\n", text(arguments, 0).c_str());
        // Writes into the profile of m_currentMode; on refusal the page is told the slider name,
        // the value and the reason, and the monitors are left untouched.
        if (const SaveAnswer answer = StoreSliderValue(text(arguments, 0), integer(arguments, 1), m_currentMode);
            !answer.isWritten()) {
            tellRefused(text(arguments, 0), std::to_wstring(integer(arguments, 1)), NotStoredReason(answer));
            return kNothing;
        }
        // Applied only after a successful save, so the monitors show the value the profile now
        // holds.
        ApplyLegacyColourMode(m_currentMode);
        return kNothing;
    });
    methods.add(L"jsGetSlider", {T::BSTR}, T::BSTR, [this](const Arguments& arguments) {
        DebugPrint(L"[CTintwellDlg::jsGetSlider] %s\n", text(arguments, 0).c_str());
        return ExternalValue::text(SliderText(text(arguments, 0), m_currentMode));
    });
    methods.add(L"jsDragWindow", {}, T::none, [this](const Arguments&) {
        DebugPrint(L"jsDragWindow\n");
        // With a presenter, the drag is the presenter's; otherwise the dialog starts its own by
        // capturing the mouse from the current cursor position, and m_dragging stops a second call
        // from starting again.
        if (m_presenter) {
            m_presenter->call(L"this.dragmove", L"");
        } else if (!m_dragging) {
            GetCursorPos(&m_lastCursor);
            SetCapture(hwnd());
            m_dragging = true;
        }
        return kNothing;
    });
    methods.add(L"jsGetColorTemperature", {}, T::I4, [](const Arguments&) {
        DebugPrint(L"jsGetColorTemperature\n");
        ColorProfile profile;
        // Cleared before loading, so fields the load does not fill hold cleared values instead of
        // stale ones.
        profile.clear();
        profile.load(kColourTemperatureProfile);
        return ExternalValue::number(profile.colorSpace);
    });
    // The colour space names one of the colour modes the program keeps profiles for, as the
    // built-in profiles do; any other number is refused, and the page told why.
    methods.add(L"jsSetColorTemperature", {T::I4}, T::none, [this](const Arguments& arguments) {
        DebugPrint(L"jsSetColorTemperature %d\n", integer(arguments, 0));
        // Accepts only ColorProfile::kFirstMode to kLastMode inclusive; check.value is the
        // accepted number that is written.
        const ValueCheck check = checkNumberInRange(integer(arguments, 0), ColorProfile::kFirstMode, ColorProfile::kLastMode);
        if (!check.accepted) {
            tellRefused(L"this.color_temperature", std::to_wstring(integer(arguments, 0)), check.reason);
            return kNothing;
        }
        ColorProfile profile;
        profile.clear();
        profile.load(kColourTemperatureProfile);
        // Only the colour space changes; the other fields keep what was loaded from the profile.
        profile.colorSpace = check.value;
        if (const SaveAnswer answer = profile.write(); !answer.isWritten()) {
            tellRefused(L"this.color_temperature", std::to_wstring(check.value), NotStoredReason(answer));
            return kNothing;
        }
        // Switched only after the write succeeded, so the monitors never show a colour temperature
        // that was not stored.
        SetDisplayModeAll(kColourTemperatureMode);
        return kNothing;
    });
    methods.add(L"jsResetViewmode", {T::I4}, T::none, [this](const Arguments& arguments) {
        const int32_t mode = integer(arguments, 0);
        DebugPrint(L"jsResetViewmode %d\n", mode);
        // Read before any reset, so the mode re-applied afterwards is the one stored when the call
        // began.
        const DWORD stored = ReadCurrentMode();
        ColorProfile profile;
        if (mode == kEveryMode) {
            // For kEveryMode, each mode from kFirstMode to kLastMode is cleared, loaded and given
            // its built-in values; the page is then reinitiated instead of refreshed, and no
            // colour mode is re-applied.
            for (int32_t each = ColorProfile::kFirstMode; each <= ColorProfile::kLastMode; ++each) {
                profile.clear();
                profile.load(each);
                profile.applyBuiltIn();
            }
            DebugPrint(L"[CTintwellDlg::VmkReinitiate]\n");
            runJs(L"vmk_reinitiate", {});
            return kNothing;
        }
        // Any other argument resets just that mode's profile; it is passed to load unchecked.
        profile.clear();
        profile.load(mode);
        profile.applyBuiltIn();
        // The registry's mode, not the argument: the monitors show the mode the user chose.
        ApplyLegacyColourMode(stored);
        runJs(L"vmk_refresh", {});
        return kNothing;
    });
    methods.add(L"jsGetLangCode", {}, T::BSTR, [](const Arguments&) {
        DebugPrint(L"[CTintwellDlg::jsGetLangCode]\n");
        return ExternalValue::text(GetUiLanguageCode());
    });
    methods.add(L"jsCheckUpdate", {}, T::none, [](const Arguments&) {
        OpenUpgradeUrl();
        return kNothing;
    });
    methods.add(L"jsTechSupport", {}, T::none, [](const Arguments&) {
        OpenSupportUrl(activeDisplays());
        return kNothing;
    });
    methods.add(L"jsGetGuiSize", {}, T::I4, [](const Arguments&) {
        return ExternalValue::number(static_cast<int>(readGuiSize()));
    });
    methods.add(L"jsSetGuiSize", {T::I4}, T::none, [](const Arguments& arguments) {
        // A negative int wraps in the cast, e.g. -1 is stored as 0xFFFFFFFF.
        writeUserDword(L"GuiSize", static_cast<DWORD>(integer(arguments, 0)));
        return kNothing;
    });
    methods.add(L"bg_colorSet", {T::I2, T::I2, T::I2}, T::none, [this](const Arguments& arguments) {
        // Each component keeps its low eight bits in the BYTE cast, e.g. 300 becomes 44, before
        // RGB packs the three into a COLORREF.
        m_background = RGB(static_cast<BYTE>(integer(arguments, 0)), static_cast<BYTE>(integer(arguments, 1)),
                           static_cast<BYTE>(integer(arguments, 2)));
        return kNothing;
    });
    methods.add(L"jsGetProfiles", {T::UI4}, T::BSTR, [](const Arguments& arguments) {
        const DWORD mode = unsignedInteger(arguments, 0);
        DebugPrint(L"[CTintwellDlg::jsGetProfiles] %d\n", static_cast<int>(mode));
        return ExternalValue::text(ProfileListText(mode));
    });
    methods.add(L"jsSaveProfile", {T::UI4, T::BSTR}, T::none, [this](const Arguments& arguments) {
        const DWORD mode = unsignedInteger(arguments, 0);
        DebugPrint(L"[CTintwellDlg::jsSaveProfile] %d\n", static_cast<int>(mode));
        // What became of the save is told to the page, as the call itself answers nothing: a
        // profile not saved (a full mode takes no new name, a key may not be writable), and one
        // saved, whose word replaces an earlier refusal's.
        const std::wstring name = text(arguments, 1);
        const SaveAnswer answer = SaveProfileAs(mode, name);
        if (!answer.isWritten())
            DebugPrint(L"[CTintwellDlg::jsSaveProfile] %ls was not saved in mode %d (%lu)\n", name.c_str(),
                       static_cast<int>(mode), answer.error);
        // Sent whether or not the save succeeded; the notice carries the answer, so the page can
        // show success or the refusal.
        sendProfileSaveNotice(L"evt.profile_save", name, answer);
        return kNothing;
    });
    methods.add(L"jsImportProfiles", {T::UI4}, T::none, [this](const Arguments&) {
        // Every profile lands in the mode the file gives it, so the page's mode plays no part.
        sendProfileFileNotice(L"evt.profile_import", ImportProfileFile(hwnd()));
        return kNothing;
    });
    methods.add(L"jsExportProfiles", {T::UI4, T::BSTR}, T::none, [this](const Arguments& arguments) {
        DebugPrint(L"Exporting the following: %s\n", text(arguments, 1).c_str());
        const auto mode = static_cast<int32_t>(unsignedInteger(arguments, 0));
        // The DWORD mode is cast to int32_t for the export; the page's comma-separated names go
        // through unchanged, and the outcome, including a cancel, reaches the page as a notice.
        sendProfileFileNotice(L"evt.profile_export", ExportProfileFile(hwnd(), mode, text(arguments, 1)));
        return kNothing;
    });
    methods.add(L"jsDeleteProfiles", {T::UI4, T::BSTR}, T::none, [this](const Arguments& arguments) {
        DebugPrint(L"Going to delete: %s\n", text(arguments, 1).c_str());
        // The notice names the whole list the page sent and carries the answer of DeleteProfiles.
        sendProfileSaveNotice(L"evt.profile_delete", text(arguments, 1),
                              DeleteProfiles(unsignedInteger(arguments, 0), text(arguments, 1)));
        return kNothing;
    });
    methods.add(L"jsSetProfile", {T::UI4, T::BSTR}, T::none, [this](const Arguments& arguments) {
        const DWORD mode = unsignedInteger(arguments, 0);
        DebugPrint(L"Selecting profile to use: %s\n", text(arguments, 1).c_str());
        ColorProfile profile;
        // Uses the mode the page passes, not m_currentMode; the named profile is loaded into that
        // mode and written back.
        profile.loadNamed(static_cast<int32_t>(mode), text(arguments, 1));
        const SaveAnswer answer = profile.write();
        sendProfileSaveNotice(L"evt.profile_save", text(arguments, 1), answer);
        // The mode is applied and the page refreshed only when the write succeeded; the notice has
        // already gone out in both cases.
        if (!answer.isWritten())
            return kNothing;
        ApplyLegacyColourMode(mode);
        runJs(L"vmk_refresh", {});
        return kNothing;
    });
    methods.add(L"getData", {T::BSTR}, T::BSTR, [this](const Arguments& arguments) {
        // Empty text when no presenter exists.
        return ExternalValue::text(m_presenter ? m_presenter->getdata(text(arguments, 0).c_str()) : std::wstring());
    });
    methods.add(L"setData", {T::BSTR, T::BSTR}, T::BOOL, [this](const Arguments& arguments) {
        const std::wstring name = text(arguments, 0);
        // False both without a presenter and when the presenter refuses the value; only an
        // accepted value runs afterSetData.
        if (!m_presenter || !m_presenter->setData(name.c_str(), text(arguments, 1).c_str()))
            return ExternalValue::boolean(false);
        afterSetData(name);
        return ExternalValue::boolean(true);
    });
    methods.add(L"call", {T::BSTR, T::BSTR}, T::BSTR, [presenterCall](const Arguments& arguments) {
        // The first argument is the presenter call's name, the second its arguments, as with the
        // fixed appsync calls above.
        return ExternalValue::text(presenterCall(text(arguments, 0).c_str(), text(arguments, 1)));
    });
    methods.add(L"getCookie", {T::BSTR}, T::BSTR, [this](const Arguments& arguments) {
        return ExternalValue::text(m_presenter ? m_presenter->getCookie(text(arguments, 0).c_str()) : std::wstring());
    });
    methods.add(L"setCookie", {T::BSTR, T::BSTR}, T::none, [this](const Arguments& arguments) {
        if (m_presenter)
            m_presenter->setCookie(text(arguments, 0).c_str(), text(arguments, 1).c_str());
        return kNothing;
    });
}

void CTintwellDlg::afterSetData(const std::wstring& name)
{
    // Picks the follow-up by substring of the data name, testing transparency, context_menu and
    // always_on_top in that order; e.g. "preferences.transparency" only re-applies the
    // transparency, and a name matching none does nothing further.
    if (name.find(L"transparency") != std::wstring::npos) {
        applyTransparency();
    } else if (name.find(L"context_menu") != std::wstring::npos) {
        if (m_presenter)
            m_presenter->getdata(L"preferences.native_context_menu");
        // The context-menu plug-in updates only when it is loaded.
        if (auto* menu = currentPlugin<IContextMenu>(kContextMenuPluginId))
            menu->update();
    } else if (name.find(L"always_on_top") != std::wstring::npos) {
        applyAlwaysOnTop();
    }
}

} // namespace VMK
