#pragma once
// Secrets of the page server: random bytes from the system's generator, as lower-case hexadecimal.
#include <string>

namespace browser {

// `bytes` random bytes (32 by default: 256 bits) in hexadecimal. Throws std::runtime_error
// when the system gives no randomness, rather than answering a guessable secret.
std::string randomToken(size_t bytes = 32);

} // namespace browser
