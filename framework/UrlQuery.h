#pragma once
// The query of a web address, built field by field. Every value is percent-encoded: its UTF-8
// bytes outside the unreserved characters (A-Z a-z 0-9 - . _ ~) become "%XX". Values come from
// monitors, drivers and the registry; unencoded they could add fields ("&", "="), cut the
// address ("#") or break it ("%").
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace VMK {

// `value` percent-encoded, hexadecimal digits in upper case.
std::wstring EscapeQueryValue(std::wstring_view value);
// 8-bit text (a data file's, a driver's) percent-encoded byte for byte as it stands.
std::wstring EscapeQueryBytes(std::string_view bytes);

class UrlQuery {
public:
    static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

    // A query that never grows beyond `maxLength` characters.
    explicit UrlQuery(size_t maxLength = kUnlimited) : maxLength_(maxLength) {}

    // Appends `key` as it stands (with its own separators: "&VER=", "BUILD=") and the escaped
    // value. A field that does not fit is left out together with every later one, so that the
    // query is always whole fields and never a cut escape. True when the field was appended.
    bool add(std::wstring_view key, std::wstring_view value);
    // The same with an 8-bit value.
    bool addBytes(std::wstring_view key, std::string_view value);
    // Appends text that needs no escaping (a constant field, or a part built and escaped
    // already), under the same rule.
    bool addVerbatim(std::wstring_view text);

    const std::wstring& text() const noexcept { return text_; }

private:
    size_t maxLength_;
    std::wstring text_;
    // Set once a field did not fit.
    bool full_ = false;
};

} // namespace VMK
