#pragma once
// The newest value of each VCP code, with the codes in the order they first came: what is kept
// for a monitor that cannot take its writes yet, so that each setting reaches it once, in the
// order the person made them. Not locked: its owner guards it.
#include <map>
#include <utility>
#include <vector>

namespace VMK {

template <typename Value>
class NewestPerCode {
public:
    // The value kept for the code; null when none is.
    const Value* find(int code) const
    {
        const auto found = newest_.find(code);
        return found == newest_.end() ? nullptr : &found->second;
    }
    // Keeps the value in place of the code's; a code that had none comes last.
    void keep(int code, Value value)
    {
        if (newest_.insert_or_assign(code, std::move(value)).second)
            order_.push_back(code);
    }
    bool empty() const noexcept { return order_.empty(); }
    // The codes and their values in the order the codes first came.
    std::vector<std::pair<int, Value>> inOrder() const
    {
        std::vector<std::pair<int, Value>> values;
        for (const int code : order_)
            values.emplace_back(code, newest_.at(code));
        return values;
    }

private:
    std::vector<int> order_;      // codes in the order they first came
    std::map<int, Value> newest_; // code -> newest value
};

} // namespace VMK
