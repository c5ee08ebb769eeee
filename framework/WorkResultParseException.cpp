/*
 * Reports one fixed message from a static string, so what() cannot fail.
 */
#include "WorkResultParseException.h"

namespace VMK {

const char* WorkResultParseException::what() const noexcept
{
    return "WorkResult::parse() failed. Only correct WorkResultImpl<T> type could be parsed.";
}

} // namespace VMK
