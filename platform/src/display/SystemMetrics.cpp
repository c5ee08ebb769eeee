// GetSystemMetrics: the screen's sizes and the fixed sizes of a 96-dpi desktop.
#include "DisplayModel.h"

#include <sim/WindowFrame.h>

#include <algorithm>

namespace {

using namespace win32::display;

} // namespace

int WINAPI GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON: return 32;
    // The smallest window with a caption and sizing borders at 96 DPI, as Windows 10 answers.
    case SM_CXMINTRACK: return sim::kDefaultMinTrack.width;
    case SM_CYMINTRACK: return sim::kDefaultMinTrack.height;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: break;
    }
    const sim::DisplayState state = displays().state();
    const std::optional<size_t> primary = state.primarySource();
    const sim::Rect screen = state.virtualScreen().value_or(sim::Rect{});
    switch (index) {
    case SM_CXSCREEN: return primary ? int(state.sources[*primary].current.desktopWidth()) : 0;
    case SM_CYSCREEN: return primary ? int(state.sources[*primary].current.desktopHeight()) : 0;
    case SM_XVIRTUALSCREEN: return screen.left;
    case SM_YVIRTUALSCREEN: return screen.top;
    case SM_CXVIRTUALSCREEN: return screen.right - screen.left;
    case SM_CYVIRTUALSCREEN: return screen.bottom - screen.top;
    // The whole desktop with a sizing frame on each side.
    case SM_CXMAXTRACK: return sim::defaultMaxTrack(screen).width;
    case SM_CYMAXTRACK: return sim::defaultMaxTrack(screen).height;
    case SM_CMONITORS:
        return int(std::count_if(state.sources.begin(), state.sources.end(),
                                 [](const sim::DisplaySource& s) { return s.current.attached; }));
    case SM_SAMEDISPLAYFORMAT: {
        std::optional<uint32_t> depth;
        for (const sim::DisplaySource& source : state.sources) {
            if (!source.current.attached)
                continue;
            if (depth && *depth != source.current.mode.bitsPerPixel)
                return 0;
            depth = source.current.mode.bitsPerPixel;
        }
        return 1;
    }
    default: return 0;
    }
}
