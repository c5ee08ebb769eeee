#pragma once
// The JSON texts that cross the loopback bridge: page script's calls of the external object and
// their replies, the program's calls of page functions, and what the page's element bindings
// answer. Texts are UTF-8 on the wire and wide in the program.
#include <dialog/ExternalMethodTable.h>
#include <dialog/ExternalValue.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace browser {

struct ExternalCall {
    std::wstring method;
    std::vector<VMK::ExternalValue> arguments;
};

// {"method":"getData","arguments":["ddc.vcp16"]}: arguments are texts, numbers, booleans or
// null (nothing). nullopt for anything else.
std::optional<ExternalCall> parseExternalCall(const std::string& body);
// {"status":"ok","result":...}, or the status alone when the call failed.
std::string externalReply(VMK::ExternalCallStatus status, const VMK::ExternalValue& result);
// {"seq":N,"function":"update_Data","arguments":["..."]}
std::string pageCallEvent(uint64_t sequence, const std::wstring& function, const std::vector<std::wstring>& arguments);
// Which earlier call a call of a page function may take the place of while both wait for a
// busy page: a notice ("update_Data") of the same object name and display replaces the older
// one, as the page needs only the newest state. Empty for every other call.
std::string replacementKey(const std::wstring& function, const std::vector<std::wstring>& arguments);
// A binding's result as text: a JSON text or a boolean; nullopt for null (no such element).
std::optional<std::wstring> bindingResult(const std::string& resultJson);

std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

} // namespace browser
