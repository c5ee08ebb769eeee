/*
 * Converts between text and display modes. parseDisplayModes reads whitespace-separated words of
 * the form WIDTHxHEIGHT[xBITS]@RATE[,RATE...] and turns each word into one mode per listed rate,
 * keeping the order of the text. It throws std::runtime_error naming the word at the first
 * malformed part. formatDisplayMode writes one mode back in the same form.
 */
#include "sim/DisplayMode.h"

#include "DescriptionNumber.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace sim {

std::vector<DisplayMode> parseDisplayModes(const std::string& text)
{
    std::vector<DisplayMode> modes;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const size_t at = word.find('@');
        if (at == std::string::npos)
            throw std::runtime_error("display mode \"" + word + "\" has no @refresh rate");
        DisplayMode base;
        unsigned width = 0, height = 0, bits = 32;
        char rest = 0;
        const std::string size = word.substr(0, at);
        // The trailing %c catches a character after the bit depth, which makes the count 4. So
        // only 2 fields (bits keeps its default of 32) or 3 fields pass: "1024x768x16" gives 3
        // fields with 16 bits, while "1024x768x16z" gives 4 and is rejected.
        const int fields = std::sscanf(size.c_str(), "%ux%ux%u%c", &width, &height, &bits, &rest);
        if ((fields != 2 && fields != 3) || width == 0 || height == 0 ||
            width > kMaxDescribedSide || height > kMaxDescribedSide || (bits != 8 && bits != 16 && bits != 32))
            throw std::runtime_error("display mode \"" + word + "\" is not WIDTHxHEIGHT[xBITS]@RATE");
        base.width = width;
        base.height = height;
        base.bitsPerPixel = bits;
        std::istringstream rates(word.substr(at + 1));
        std::string rate;
        bool any = false;
        while (std::getline(rates, rate, ',')) {
            unsigned hz = 0;
            char after = 0;
            // Each comma-separated rate must be a bare number from 1 to 1000, and a trailing
            // character makes the count 2. "800x600@60,75" yields two modes of the same size, one
            // at 60 Hz and one at 75 Hz.
            if (std::sscanf(rate.c_str(), "%u%c", &hz, &after) != 1 || hz == 0 || hz > 1000)
                throw std::runtime_error("display mode \"" + word + "\" has a bad refresh rate");
            DisplayMode mode = base;
            mode.refreshHz = hz;
            modes.push_back(mode);
            any = true;
        }
        // A word like "800x600@" produces no pieces from getline, so it ends up here.
        if (!any)
            throw std::runtime_error("display mode \"" + word + "\" has no refresh rate");
    }
    return modes;
}

std::string formatDisplayMode(const DisplayMode& mode)
{
    std::string text = std::to_string(mode.width) + "x" + std::to_string(mode.height);
    // 32 is the parser's default depth, so leaving it out round-trips: a 32-bit 1024x768 mode at
    // 60 Hz prints as "1024x768@60".
    if (mode.bitsPerPixel != 32)
        text += "x" + std::to_string(mode.bitsPerPixel);
    return text + "@" + std::to_string(mode.refreshHz);
}

} // namespace sim
