#include "AppSyncConfigText.h"

#include "AppSyncModeTables.h"
#include "RecordText.h"

#include <JsonQuote.h>
#include <ResourceString.h>

namespace VMK {
namespace {

// No piece of an entry grows beyond this many characters.
constexpr size_t kPieceLimit = 100;

// "\"<name>\":<quoted value><tail>", the value cut (before it is quoted, so that no escape is
// cut in half) until the piece fits the limit.
std::wstring piece(const wchar_t* name, std::wstring value, const wchar_t* tail)
{
    const std::wstring head = std::wstring(L"\"") + name + L"\":";
    std::wstring text = head + JsonQuote(value) + tail;
    while (text.size() > kPieceLimit && !value.empty()) {
        value.pop_back();
        text = head + JsonQuote(value) + tail;
    }
    return text;
}

// The mode before the first comma and the white point after it, up to a second comma.
void splitAction(const std::wstring& action, std::wstring& mode, std::wstring& whitePoint)
{
    const size_t comma = action.find(L',');
    mode = action.substr(0, comma);
    whitePoint.clear();
    if (comma != std::wstring::npos) {
        const size_t next = action.find(L',', comma + 1);
        whitePoint = action.substr(comma + 1, next == std::wstring::npos ? std::wstring::npos : next - comma - 1);
    }
}

} // namespace

void AppSyncConfigText::AppendAppSyncConfigs(const AppTuningRecord* records, int count)
{
    std::wstring none = LoadResString(kNoChangeStringId, nullptr);
    if (none.empty())
        none = L"none";
    m_text = L"\t\"configs\": [\n";
    for (int i = 0; i < count; ++i) {
        const AppTuningRecord& record = records[i];
        m_text += L"\t\t{";
        m_text += L"\"id\":" + std::to_wstring(record.id) + L", ";
        m_text += record.nopoll != 0 ? L"\"nopoll\":1, " : L"\"nopoll\":0, ";
        m_text += piece(L"appname", RecordText(record.name), L", ");
        const std::wstring action = RecordText(record.action);
        if (m_colourModeForm) {
            std::wstring mode;
            std::wstring whitePoint;
            splitAction(action, mode, whitePoint);
            m_text += piece(L"modes", mode.empty() ? none : mode, L", ");
            m_text += piece(L"whitept", whitePoint.empty() ? none : whitePoint, L" ");
        } else {
            m_text += piece(L"preset", action, L" ");
        }
        m_text += i + 1 == count ? L"}\n" : L"},\n";
    }
    m_text += L"\t]\n";
}

} // namespace VMK
