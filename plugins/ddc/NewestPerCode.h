#pragma once
// The newest value of each VCP code, with the codes in the order of their newest values: what is
// kept for a monitor that cannot take its writes yet, so that each setting reaches it once and
// the settings reach it in the order the person last made them. A code asked again goes behind
// the codes asked since: a brightness asked after an input switch lands on the new input, one
// asked before it on the input the person was looking at. Not locked: its owner guards it.
#include <algorithm>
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
    // Keeps the value in place of the code's, and the code comes last.
    void keep(int code, Value value)
    {
        if (!newest_.insert_or_assign(code, std::move(value)).second)
            order_.erase(std::find(order_.begin(), order_.end(), code));
        order_.push_back(code);
    }
    bool empty() const noexcept { return order_.empty(); }
    // The codes and their values in the order of their newest values.
    std::vector<std::pair<int, Value>> inOrder() const
    {
        std::vector<std::pair<int, Value>> values;
        for (const int code : order_)
            values.emplace_back(code, newest_.at(code));
        return values;
    }

private:
    std::vector<int> order_;      // codes, the one whose value came last at the end
    std::map<int, Value> newest_; // code -> newest value
};

} // namespace VMK
