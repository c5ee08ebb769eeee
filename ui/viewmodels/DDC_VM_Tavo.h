#pragma once
// The brand's "ddc" view model: the gaming features' dependent writes (VCP 0xEC, 0xEE, 0xF6,
// 0xF9), the "dynamic_crosshair" setting and its hotkey events, the fixed value list of VCP
// 0xF5, the orientation values of VCP 0xAA, and the names of the colour modes (VCP 0xDC).
#include "DDC_VM.h"

namespace VMK {

class DDC_VM_Tavo : public DDC_VM {
public:
    explicit DDC_VM_Tavo(IBasicPresenter* presenter);
    ~DDC_VM_Tavo() override;

    // "colour_mode_names": the one table of colour-mode names the pages show for the current
    // display, and whether the page may choose its mode; every other member is the generic one's.
    bool getData(std::wstring member, std::wstring& out) override;
    // A "vcp<code>" member makes the brand's write; every other member is the generic one's.
    bool setData(std::wstring member, const std::wstring& value) override;
    bool getVcpJson(int display, int code, std::wstring& out) override;
    void onDataEvent(int publisher, DataEventArgs* args) override;

protected:
    // Colour modes (VCP 0xDC) only where the display takes them (ColourModesOpen).
    ValueCheck checkWritable(int display, int code) override;
    ValueCheck checkValue(int display, int code, const std::wstring& text, bool gammaServed) override;

private:
    bool colourModeNamesJson(std::wstring& out);
    // Whether the display (0: the current one) takes colour modes from the program.
    bool colourModesOpen(int display);
    bool writeBrandVcp(int code, const std::wstring& valueText);
    bool write(int code, int value);
    // Reads the codes back 300 ms after what is queued on the monitor's bus now.
    void readBackLater(std::list<int> codes);
    void sendCrosshair(const std::wstring& value);
    // A commercial model counts as having the orientation code.
    bool isCommercial(int display);
};

} // namespace VMK
