// GDI+ image encoders: the list programs pick an encoder from by MIME type, and saving a
// bitmap through one of them (PNG through libpng, JPEG through libjpeg).
#include "Images.h"
#include "gdi/PictureEncoding.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace Gdiplus {
namespace {

// One entry of the list. GdipGetImageEncoders copies out its ids, texts and signature (with an
// all-0xFF mask), and GdipSaveImageToFile calls `encode` with straight ARGB pixels.
struct Encoder {
    CLSID clsid;
    GUID format;
    const wchar_t* codecName;
    const wchar_t* description;
    const wchar_t* extensions;
    const wchar_t* mimeType;
    std::vector<BYTE> signature;
    std::optional<std::vector<uint8_t>> (*encode)(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);
};

// The class ids and format ids GDI+ gives its built-in codecs.
const std::vector<Encoder>& encoders()
{
    // The list is built once, on first use. Its order is the order programs receive in the
    // ImageCodecInfo array.
    static const std::vector<Encoder> list{
        {{0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         {0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         L"Built-in JPEG Codec", L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF", L"image/jpeg", {0xFF, 0xD8}, &win32::gdi::encodeJpeg},
        {{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
         L"Built-in PNG Codec", L"PNG", L"*.PNG", L"image/png", {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A},
         &win32::gdi::encodePng},
    };
    return list;
}

size_t textBytes(const wchar_t* text)
{
    // The terminating null is counted, because placeText writes it.
    return (std::wcslen(text) + 1) * sizeof(WCHAR);
}

// The texts and signature bytes of one encoder, as they follow the array.
size_t trailingBytes(const Encoder& encoder)
{
    // The signature is counted twice: once as the pattern and once as the mask of the same length.
    return textBytes(encoder.codecName) + textBytes(encoder.description) + textBytes(encoder.extensions) +
           textBytes(encoder.mimeType) + 2 * encoder.signature.size();
}

UINT bufferSize()
{
    // The buffer holds every ImageCodecInfo record first, then each encoder's texts, pattern and
    // mask. GdipGetImageEncoders demands exactly this size, so its writes stay inside.
    size_t size = encoders().size() * sizeof(ImageCodecInfo);
    for (const Encoder& encoder : encoders())
        size += trailingBytes(encoder);
    return static_cast<UINT>(size);
}

// Copies a text into the buffer (UTF-16, as WCHAR is) and answers where it lies.
const WCHAR* placeText(BYTE*& at, const wchar_t* text)
{
    // Each encoder adds an even number of bytes (texts in WCHARs, signature plus mask as twice its
    // length). Every text therefore starts on a WCHAR boundary after the array.
    auto* placed = reinterpret_cast<WCHAR*>(at);
    const size_t length = std::wcslen(text);
    // The loop runs to `<= length` so the terminator is copied too.
    for (size_t i = 0; i <= length; ++i)
        placed[i] = static_cast<WCHAR>(text[i]);
    at += (length + 1) * sizeof(WCHAR);
    return placed;
}

const BYTE* placeBytes(BYTE*& at, const std::vector<BYTE>& bytes)
{
    BYTE* placed = at;
    std::memcpy(placed, bytes.data(), bytes.size());
    at += bytes.size();
    return placed;
}

bool writeWholeFile(const WCHAR* path, const std::vector<uint8_t>& bytes)
{
    // CREATE_ALWAYS replaces any existing file. Share mode 0 keeps the file to this handle while
    // it is written.
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A single WriteFile call is made, and a short write counts as failure.
    const bool complete = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                          written == bytes.size();
    // The handle is closed whether or not the write succeeded.
    CloseHandle(file);
    return complete;
}

} // namespace

namespace DllExports {

GpStatus WINAPI GdipGetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    if (!numEncoders || !size)
        return InvalidParameter;
    *numEncoders = static_cast<UINT>(encoders().size());
    *size = bufferSize();
    return Ok;
}

GpStatus WINAPI GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* list)
{
    // The counts must be exactly those from GdipGetImageEncodersSize. Any mismatch answers
    // GenericError before anything is written.
    if (!list || numEncoders != encoders().size() || size != bufferSize())
        return GenericError;
    // The trailing texts and bytes begin right after the last record.
    BYTE* at = reinterpret_cast<BYTE*>(list + numEncoders);
    for (size_t i = 0; i < encoders().size(); ++i) {
        const Encoder& encoder = encoders()[i];
        ImageCodecInfo& info = list[i];
        info.Clsid = encoder.clsid;
        info.FormatID = encoder.format;
        info.CodecName = placeText(at, encoder.codecName);
        info.DllName = nullptr; // built in
        info.FormatDescription = placeText(at, encoder.description);
        info.FilenameExtension = placeText(at, encoder.extensions);
        info.MimeType = placeText(at, encoder.mimeType);
        info.Flags = ImageCodecFlagsEncoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
        info.Version = 1;
        info.SigCount = 1;
        info.SigSize = static_cast<DWORD>(encoder.signature.size());
        info.SigPattern = placeBytes(at, encoder.signature);
        // The mask is all 0xFF, so every signature byte must match.
        info.SigMask = placeBytes(at, std::vector<BYTE>(encoder.signature.size(), 0xFF));
    }
    return Ok;
}

GpStatus WINAPI GdipSaveImageToFile(GpImage* image, const WCHAR* path, const CLSID* clsid,
                                    const EncoderParameters*)
{
    if (!image || !path || !clsid)
        return InvalidParameter;
    const Encoder* chosen = nullptr;
    for (const Encoder& encoder : encoders()) {
        // Each clsid in the list is distinct, so at most one encoder matches.
        if (encoder.clsid == *clsid)
            chosen = &encoder;
    }
    if (!chosen)
        return UnknownImageFormat;
    // Both encoders take straight (not premultiplied) ARGB, rows from the top, which is why
    // Alpha::Straight is asked for.
    const std::optional<Snapshot> pixels = snapshot(image, Alpha::Straight);
    if (!pixels)
        return InvalidParameter;
    // The encoder parameters are never read, so JPEG is always written at the encoder's fixed
    // quality.
    const std::optional<std::vector<uint8_t>> bytes = chosen->encode(pixels->width, pixels->height, pixels->pixels);
    if (!bytes)
        return GenericError;
    // Encoding failure answers GenericError; a failure to create or write the file answers
    // Win32Error.
    return writeWholeFile(path, *bytes) ? Ok : Win32Error;
}

} // namespace DllExports
} // namespace Gdiplus
