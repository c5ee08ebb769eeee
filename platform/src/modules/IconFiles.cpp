// Icons read from .ico files on the machine's disk (LoadImageW with LR_LOADFROMFILE).
#include "Icon.h"

#include "gdi/PictureFiles.h"

#include <sim/Disk.h>
#include <sim/Machine.h>

namespace win32::modules {
namespace {

// SM_CXICON: the size LR_DEFAULTSIZE asks for.
constexpr int kDefaultSize = 32;

} // namespace

HICON iconFromFile(const std::wstring& path, int width, int height, bool defaultSize)
{
    const auto bytes = sim::Machine::current().component<sim::Disk>().readFile(path);
    if (!bytes) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    const int wanted = width ? width : kDefaultSize;
    const auto decoded = gdi::decodeIcon(*bytes, wanted);
    if (!decoded) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Without a size the entry keeps its own, unless LR_DEFAULTSIZE asks for the system's.
    const int fallback = defaultSize ? kDefaultSize : 0;
    IconImage image;
    image.width = width ? width : fallback ? fallback : static_cast<int>(decoded->width);
    image.height = height ? height : fallback ? fallback : static_cast<int>(decoded->height);
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const size_t from = static_cast<size_t>(y) * decoded->height / static_cast<size_t>(image.height) *
                                    decoded->width +
                                static_cast<size_t>(x) * decoded->width / static_cast<size_t>(image.width);
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] =
                decoded->pixels[from];
        }
    }
    image.source = path;
    return addIcon(std::move(image));
}

} // namespace win32::modules
