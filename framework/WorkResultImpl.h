#pragma once
// The typed payload of a WorkResult: one value of type T.
#include "Object.h"

#include <utility>

namespace VMK {

template <class T>
class WorkResultImpl : public Object {
public:
    explicit WorkResultImpl(T value) : m_value(std::move(value)) {}

    const T& value() const noexcept { return m_value; }

private:
    T m_value; // the job's answer
};

} // namespace VMK
