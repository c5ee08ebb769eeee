#include "RandomToken.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>
#include <vector>

namespace browser {

std::string randomToken(size_t bytes)
{
    std::vector<unsigned char> random(bytes);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random.data(), static_cast<ULONG>(bytes), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        throw std::runtime_error("no randomness for the page server's secret");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : random) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

} // namespace browser
