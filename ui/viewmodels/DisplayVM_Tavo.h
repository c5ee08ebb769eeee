#pragma once
// The brand's "display" view model, which the presenter also registers as "hotkey", "hotkeys",
// "colormode" and "adjust": the generic display members, the brand's display names, whether
// the current monitor takes the brand's features, its HDR state, colour-mode resets,
// picture-by-picture inputs and on-screen position moves through the DDC/CI plug-in, and the
// brand's feature hotkeys.
#include "Display_VM.h"
#include "IDdcClient.h"

#include <list>

namespace VMK {

class IDdc;

class DisplayVM_Tavo : public Display_VM, public IDdcClient {
public:
    explicit DisplayVM_Tavo(IBasicPresenter* presenter);
    // Leaves the bus first, as the generic view model does: its own handler must not run
    // while its members go.
    ~DisplayVM_Tavo() override;

    bool getData(std::wstring member, std::wstring& out) override;
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    void onDataEvent(int publisher, DataEventArgs* args) override;
    // "supported", "reset_colormode", "pbpx4" and the on-screen moves reach the DDC/CI plug-in.
    bool readsDdc(const std::wstring& member) override;

    // "3,,5" gives 3, 0, 5: every piece between commas, the last one included, is a number and
    // an empty one reads as 0.
    static std::list<int> parseIntList(const std::wstring& text);
    // Moves the on-screen timer, FPS counter (`target` "timer", "fps_counter") or menu one step
    // "left", "right", "up" or "down", held to the monitor's range. Answers the JSON object
    // "display.<direction>" with the target, whether it "moved" (0 at the edge or when the
    // monitor cannot be written) and its position "x", "y" after the press; empty without
    // the DDC/CI plug-in.
    std::wstring moveOsd(const std::wstring& direction, const std::wstring& target);

private:
    // The DDC/CI plug-in, taken at each use; null while the product has none.
    IDdc* ddc() const;
    bool hdrReply(std::wstring& out);
    bool supportedReply(std::wstring& out);
    // Resets the listed colour modes of the current display; refused, and told to the page,
    // where the monitor does not take colour modes from the program.
    bool resetColourModes(const std::wstring& value);
    bool choosePictureByPictureInputs(const std::wstring& value);
    void onCurrentDisplayChanged();

    // ---- The feature hotkeys (DisplayVM_TavoHotkeys.cpp) ----
    // Each answers whether `member` is one of the hotkey members; `answer` is then the request's
    // answer. The other members go to the display members.
    bool getHotkeyData(const std::wstring& member, std::wstring& out, bool& answer);
    bool setHotkeyData(const std::wstring& member, const std::wstring& value, bool& answer);
    bool callHotkey(const std::wstring& command, const std::wstring& arguments, std::wstring& out, bool& answer);
    // ---- end of the feature hotkeys ----
};

} // namespace VMK
