#pragma once
// The brand's desktop partition: its own layouts, its settings files in the "Tavo" subfolder,
// and every monitor's first custom set seeded from a layout template ("TemplateType" under the
// display's identity, 4 the quarters when absent).
#include "DesktopPartitonPlugin.h"
#include "IDPCustimization.h"

namespace VMK {

class DPPlugin_TAVO : public DesktopPartitonPlugin, public IDPCustimization {
public:
    static constexpr unsigned kBrandFeatureFlags = 0x9004;
    static constexpr const wchar_t* kSettingsSubfolder = L"Tavo";

    explicit DPPlugin_TAVO(IProduct* product) : DesktopPartitonPlugin(product) {}

    bool getLayoutFractions(int layout, ZoneList& zones) override;
    // The settings file only, never the older registry value.
    bool loadFirstCustomZones(int monitor, ZoneList& zones) override;
    // A one-zone list names a layout in its left value and becomes that layout's fractions;
    // anything else becomes four equal columns.
    bool getFactoryZones(int monitor, ZoneList& zones) override;
    void reloadLayouts() override;
    unsigned getFeatureFlags(int monitor) override;

    // The template's fractions become the monitor's first custom set and its "TemplateType";
    // nothing happens for a template without a fraction table.
    void applyTemplate(int monitor, int templateType);
    // The template type stored for the monitor (a screen index), read under the map's lock;
    // false when it has none.
    bool getTemplateType(int monitor, DWORD& type) { return templates().get(monitor, type); }

    // IDPCustimization
    int getCellMargin() override { return 8; }
    int getCellBorder() override { return 2; }
    int getCellGap() override { return 6; }
    void drawCell(DPCell& cell) override;
    int getPanelAlpha() override { return 192; }
    bool isToolbarButtonShown(int button) override { return button >= 2 && button <= 4; }
    bool getPanelSize(int& width, int& height) override;
    // The brand draws its toolbar from the toolbar's own images.
    bool getToolbarImageName(int, std::wstring&) override { return false; }
    bool getToolbarImages(int, int, std::wstring&, std::wstring&, std::wstring&, std::wstring&) override { return false; }
    // 220 x 96 with 64-pixel buttons: undo, save and exit only.
    void setupToolbar(int screen, DPEditToolbar* toolbar) override;
};

} // namespace VMK
