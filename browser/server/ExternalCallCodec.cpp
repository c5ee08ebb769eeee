#include "ExternalCallCodec.h"

#include <nlohmann/json.hpp>

namespace browser {
namespace {

const char* statusName(VMK::ExternalCallStatus status)
{
    switch (status) {
    case VMK::ExternalCallStatus::ok:
        return "ok";
    case VMK::ExternalCallStatus::unknownMethod:
        return "unknown method";
    case VMK::ExternalCallStatus::wrongArgumentCount:
        return "wrong number of arguments";
    case VMK::ExternalCallStatus::typeMismatch:
        return "type mismatch";
    case VMK::ExternalCallStatus::overflow:
        return "overflow";
    case VMK::ExternalCallStatus::failed:
        break;
    }
    return "failed";
}

nlohmann::json jsonOf(const VMK::ExternalValue& value)
{
    switch (value.kind()) {
    case VMK::ExternalValue::Kind::number:
        return value.asNumber();
    case VMK::ExternalValue::Kind::text:
        return toUtf8(value.asText());
    case VMK::ExternalValue::Kind::boolean:
        return value.asBoolean();
    case VMK::ExternalValue::Kind::empty:
        break;
    }
    return nullptr;
}

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

std::optional<ExternalCall> parseExternalCall(const std::string& body)
{
    // A call is an object whose arguments are plain values: nothing opens below the arguments'
    // array. Anything deeper is malformed and is skipped, not built, so that a body of nested
    // brackets costs the dialog's thread one pass over its bytes instead of a tree of arrays
    // (a 200,000-deep body took seconds that way). Skipping alone would drop the nested value
    // from its array and leave a call that looks valid, so it is remembered and refused.
    constexpr int kArgumentDepth = 1;
    bool tooDeep = false;
    const auto refuseDeep = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens =
            event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth > kArgumentDepth)
            tooDeep = true;
        return !tooDeep;
    };
    const nlohmann::json call = nlohmann::json::parse(body, refuseDeep, false);
    if (tooDeep || !call.is_object() || !call.contains("method") || !call["method"].is_string() || !call.contains("arguments") ||
        !call["arguments"].is_array())
        return std::nullopt;
    ExternalCall parsed{fromUtf8(call["method"].get<std::string>()), {}};
    for (const nlohmann::json& argument : call["arguments"]) {
        if (argument.is_string())
            parsed.arguments.push_back(VMK::ExternalValue::text(fromUtf8(argument.get<std::string>())));
        else if (argument.is_boolean())
            parsed.arguments.push_back(VMK::ExternalValue::boolean(argument.get<bool>()));
        else if (argument.is_number())
            parsed.arguments.push_back(VMK::ExternalValue::number(argument.get<double>()));
        else if (argument.is_null())
            parsed.arguments.emplace_back();
        else
            return std::nullopt;
    }
    return parsed;
}

std::string externalReply(VMK::ExternalCallStatus status, const VMK::ExternalValue& result)
{
    nlohmann::json reply{{"status", statusName(status)}};
    if (status == VMK::ExternalCallStatus::ok)
        reply["result"] = jsonOf(result);
    return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string pageCallEvent(uint64_t sequence, const std::wstring& function, const std::vector<std::wstring>& arguments)
{
    nlohmann::json texts = nlohmann::json::array();
    for (const std::wstring& argument : arguments)
        texts.push_back(toUtf8(argument));
    const nlohmann::json event{{"seq", sequence}, {"function", toUtf8(function)}, {"arguments", texts}};
    return event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string replacementKey(const std::wstring& function, const std::vector<std::wstring>& arguments)
{
    if (function != L"update_Data" || arguments.size() != 1)
        return {};
    const nlohmann::json notice = nlohmann::json::parse(toUtf8(arguments[0]), nullptr, false);
    if (!notice.is_object() || !notice.contains("name") || !notice["name"].is_string())
        return {};
    const nlohmann::json display = notice.contains("disp") ? notice["disp"] : nlohmann::json();
    return "update_Data\n" + notice["name"].get<std::string>() + "\n" + display.dump();
}

std::optional<std::wstring> bindingResult(const std::string& resultJson)
{
    const nlohmann::json result = nlohmann::json::parse(resultJson, nullptr, false);
    if (result.is_string())
        return fromUtf8(result.get<std::string>());
    if (result.is_boolean())
        return result.get<bool>() ? L"true" : L"false";
    return std::nullopt;
}

std::string toUtf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t character : text) {
        auto code = static_cast<char32_t>(character);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = kReplacement;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::wstring fromUtf8(const std::string& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out += static_cast<wchar_t>(valid ? code : kReplacement);
        i += valid ? length : 1;
    }
    return out;
}

} // namespace browser
