#pragma once
// The stored applications as the pages read them: a "configs" array member of a JSON object,
// one object per record with its id, nopoll flag, display name and action.
#include "AppTuningRecord.h"

#include <string>

namespace VMK {

class AppSyncConfigText {
public:
    // The colour-mode form splits each action into "modes" and "whitept"; the preset form
    // gives it as "preset".
    explicit AppSyncConfigText(bool colourModeForm) : m_colourModeForm(colourModeForm) {}

    // Replaces the text by the member for the records.
    void AppendAppSyncConfigs(const AppTuningRecord* records, int count);
    const std::wstring& text() const noexcept { return m_text; }

private:
    bool m_colourModeForm;
    std::wstring m_text;
};

} // namespace VMK
