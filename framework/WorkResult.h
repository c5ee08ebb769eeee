#pragma once
// What a job leaves behind: an optional shared payload and a status. Copied freely; the
// payload is shared, never copied.
#include "Object.h"
#include "WorkResultImpl.h"
#include "WorkResultParseException.h"

#include <memory>
#include <typeinfo>

namespace VMK {

class WorkResult {
public:
    static constexpr int kStatusNotSet = 0;
    static constexpr int kStatusDone = 3;
    static constexpr int kStatusCancelled = 4;
    static constexpr int kStatusTimedOut = 5;

    WorkResult() = default;
    explicit WorkResult(int status) : m_status(status) {}

    // Takes shared ownership of the payload and marks the result finished.
    void set(Object* payload);

    // A finished result holding `value` as WorkResultImpl<T>.
    template <class T>
    static WorkResult of(T value)
    {
        WorkResult result;
        result.set(new WorkResultImpl<T>(std::move(value)));
        return result;
    }

    // The value held as exactly WorkResultImpl<T>; anything else throws WorkResultParseException.
    template <class T>
    T parse() const
    {
        const Object* payload = m_payload.get();
        if (!payload || typeid(*payload) != typeid(WorkResultImpl<T>))
            throw WorkResultParseException();
        return static_cast<const WorkResultImpl<T>*>(payload)->value();
    }

    const std::shared_ptr<Object>& payload() const noexcept { return m_payload; }
    int status() const noexcept { return m_status; }
    void setStatus(int status) noexcept { m_status = status; }

private:
    std::shared_ptr<Object> m_payload; // empty when the job produced no value
    int m_status = kStatusNotSet;      // 0 not set, 3 finished, 4 cancelled, 5 wait timed out
};

} // namespace VMK
