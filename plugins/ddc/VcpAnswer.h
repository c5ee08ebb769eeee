#pragma once
// What a Get VCP Feature came to. A monitor that answers "unsupported" has answered: asking again
// changes nothing, and so has one that answered with a value above the maximum it sent. One that
// took the request but sent nothing usable may answer the next time, one that sent the null
// message is busy and answers later, and one that took nothing at all is off, asleep or without
// DDC/CI.
namespace VMK {

enum class VcpAnswer {
    Value,       // the monitor sent the value
    Unsupported, // the monitor answered that it has no such code
    AboveMaximum, // the monitor answered with a value above the maximum it sent: its value is unknown
    Unreadable,  // the monitor answered, but with nothing usable (a garbled reply)
    Busy,        // the monitor answered the null message: busy, ask again later
    NoReply,     // the monitor took the request, but no reply came
    Absent,      // nothing took the request
    Failed,      // the back end cannot tell what happened
};

// Whether the monitor showed that it is there and speaks DDC/CI, whatever it answered.
constexpr bool showsDdcCi(VcpAnswer answer) noexcept
{
    return answer == VcpAnswer::Value || answer == VcpAnswer::Unsupported || answer == VcpAnswer::AboveMaximum ||
           answer == VcpAnswer::Unreadable || answer == VcpAnswer::Busy || answer == VcpAnswer::NoReply;
}

// Whether asking again may give another answer.
constexpr bool mayPass(VcpAnswer answer) noexcept
{
    return answer != VcpAnswer::Value && answer != VcpAnswer::Unsupported && answer != VcpAnswer::AboveMaximum;
}

} // namespace VMK
