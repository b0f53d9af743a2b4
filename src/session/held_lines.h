// Lines of a trace or a recording that an online game playing ahead of its
// friend's keys may still take back: each is held with the game millisecond
// it was written at, goes out once the keys of that millisecond are sure,
// and is forgotten when the game goes back before it to play a correction.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>

namespace vuro {

class HeldLines {
public:
    using Writer = std::function<void(const std::string& line)>;
    explicit HeldLines(Writer write) : write_(std::move(write)) {}

    // Lines go out at once until the first hold.
    void hold() { holding_ = true; }
    bool holding() const { return holding_; }

    // A line of a millisecond that went out already is one of a past played
    // over from before it: it is there once.
    void add(std::string line, std::int64_t ms);
    // Every line written at or before `ms`, a millisecond the game played
    // in full on sure keys, goes out, in order.
    void confirm(std::int64_t ms);
    // The lines written after `ms` are forgotten.
    void forget_after(std::int64_t ms);
    std::size_t held() const { return held_.size(); }

private:
    struct Line {
        std::string text;
        std::int64_t ms;
    };

    Writer write_;
    bool holding_ = false;
    std::deque<Line> held_;
    std::int64_t out_to_ = std::numeric_limits<std::int64_t>::min();  // the last millisecond confirmed
};

}  // namespace vuro
