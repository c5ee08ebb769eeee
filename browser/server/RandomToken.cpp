#include "RandomToken.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace browser {

std::string randomToken(size_t bytes)
{
    std::vector<unsigned char> random(bytes);
    size_t filled = 0;
    while (filled < bytes) {
        const ssize_t got = getrandom(random.data() + filled, bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("no randomness for the page server's secret");
        }
        filled += static_cast<size_t>(got);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : random) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

} // namespace browser
