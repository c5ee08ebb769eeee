/*
 * Creates and frees the process-wide slot block under a spin lock. It also fills a slot from a
 * product-key text value, read whole through RegistryKey::queryValue.
 */
#include "SettingsBuffer.h"

#include "ProductKey.h"
#include "RegistryKey.h"
#include "SettingsStorage.h"

#include <cstring>

namespace VMK {

namespace {

SettingsBuffer* g_buffer = nullptr;
// Taken (1) while the block is being made or freed.
volatile LONG g_bufferBusy = 0;

class SpinGuard {
public:
    SpinGuard()
    {
        // InterlockedExchange returns the old flag; 1 means another thread holds it, so this one
        // yields and retries.
        while (InterlockedExchange(&g_bufferBusy, 1) != 0) {
            Sleep(0);
        }
    }
    ~SpinGuard() { InterlockedExchange(&g_bufferBusy, 0); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;
};

} // namespace

SettingsBuffer* GetSettingsBuffer()
{
    SpinGuard guard;
    if (g_buffer == nullptr) {
        // Value-initialised, so every slot starts as an empty string.
        g_buffer = new SettingsBuffer{};
        // Only its existence matters here: later writers and readers open it themselves.
        RegistryKey::create(HKEY_CURRENT_USER, kProductKey, KEY_READ);
    }
    return g_buffer;
}

void FreeSettingsBuffer()
{
    SpinGuard guard;
    delete g_buffer;
    g_buffer = nullptr;
}

bool ReadProductString(HKEY hive, const wchar_t* name, WCHAR* slot, size_t slotLength)
{
    if (slot == nullptr || slotLength == 0) {
        return false;
    }
    slot[0] = L'\0';
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!RegistryKey::open(hive, kProductKey, KEY_READ).queryValue(name, type, data) ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    const std::wstring text = textOfValue(data);
    // The slot needs room for the null as well: with slotLength 50, 49 characters fit and 50 do
    // not.
    if (text.size() >= slotLength) {
        return false;
    }
    std::memcpy(slot, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return true;
}

} // namespace VMK
