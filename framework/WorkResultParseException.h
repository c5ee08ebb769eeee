#pragma once
// Thrown when a result is read as a type it does not hold.
#include <exception>

namespace VMK {

class WorkResultParseException : public std::exception {
public:
    const char* what() const noexcept override;
};

} // namespace VMK
