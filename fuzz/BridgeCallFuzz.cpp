// The JSON that page script sends through the page server: any bytes as the body of a call of
// the external object, and as an element binding's result. A call that is taken says the same
// when it is written out again and read back, and its reply is JSON.
#include <server/ExternalCallCodec.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

nlohmann::json jsonOf(const VMK::ExternalValue& value)
{
    switch (value.kind()) {
    case VMK::ExternalValue::Kind::number:
        return value.asNumber();
    case VMK::ExternalValue::Kind::text:
        return browser::toUtf8(value.asText());
    case VMK::ExternalValue::Kind::boolean:
        return value.asBoolean();
    case VMK::ExternalValue::Kind::empty:
        break;
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    browser::bindingResult(body);
    const std::optional<browser::ExternalCall> call = browser::parseExternalCall(body);
    if (!call)
        return 0;
    nlohmann::json arguments = nlohmann::json::array();
    for (const VMK::ExternalValue& argument : call->arguments) {
        arguments.push_back(jsonOf(argument));
        if (!nlohmann::json::accept(browser::externalReply(VMK::ExternalCallStatus::ok, argument)))
            std::abort();
    }
    const std::string again =
        nlohmann::json{{"method", browser::toUtf8(call->method)}, {"arguments", arguments}}.dump();
    const std::optional<browser::ExternalCall> reread = browser::parseExternalCall(again);
    if (!reread || reread->method != call->method || reread->arguments != call->arguments)
        std::abort();
    return 0;
}
