#include "TipText.h"

#include <algorithm>

namespace VMK {

std::vector<std::wstring> splitTipText(const std::wstring& text)
{
    static const std::wstring kNewLine = L"\n";
    static const std::wstring kEncodedNewLine = L"%0A";
    std::vector<std::wstring> lines;
    std::wstring::size_type start = 0;
    while (lines.size() < kTipMaxLines && start < text.size()) {
        std::wstring::size_type cut = text.find(kNewLine, start);
        std::wstring::size_type separator = kNewLine.size();
        if (cut == std::wstring::npos) {
            cut = text.find(kEncodedNewLine, start);
            separator = kEncodedNewLine.size();
        }
        const std::wstring::size_type end = cut == std::wstring::npos ? text.size() : cut;
        lines.push_back(text.substr(start, std::min(end - start, kTipMaxLineLength)));
        start = cut == std::wstring::npos ? text.size() : cut + separator;
    }
    return lines;
}

POINT placeTip(POINT cursor, SIZE size, const RECT* owner)
{
    POINT at{cursor.x + 10, cursor.y + 10};
    if (owner) {
        if (owner->right - at.x < size.cx)
            at.x = cursor.x - size.cx - 10;
        if (owner->bottom - at.y < size.cy)
            at.y = cursor.y - size.cy - 10;
    }
    return at;
}

} // namespace VMK
