#pragma once
// A value that crosses between page script and the program through the dialog's external
// object: nothing, a number, a text or a boolean, as page script hands them over.
#include <string>

namespace VMK {

class ExternalValue {
public:
    enum class Kind { empty, number, text, boolean };

    ExternalValue() = default;
    static ExternalValue number(double value);
    static ExternalValue text(std::wstring value);
    static ExternalValue boolean(bool value);

    Kind kind() const noexcept { return m_kind; }
    double asNumber() const noexcept { return m_number; }
    const std::wstring& asText() const noexcept { return m_text; }
    bool asBoolean() const noexcept { return m_boolean; }

    bool operator==(const ExternalValue& other) const = default;

private:
    Kind m_kind = Kind::empty; // which of the fields below holds the value
    double m_number = 0;       // Kind::number
    std::wstring m_text;       // Kind::text
    bool m_boolean = false;    // Kind::boolean
};

} // namespace VMK
