/*
 * Holds lines by game millisecond, writes them in order as milliseconds are confirmed, and drops
 * the newest when play goes back.
 */
#include "session/held_lines.h"

#include <algorithm>

namespace vuro {

void HeldLines::add(std::string line, std::int64_t ms) {
    if (!holding_) {
        write_(line);
        return;
    }
    // A line at or before the last confirmed millisecond already went out once.
    if (ms <= out_to_) return;
    held_.push_back({std::move(line), ms});
}

void HeldLines::confirm(std::int64_t ms) {
    out_to_ = std::max(out_to_, ms);
    while (!held_.empty() && held_.front().ms <= ms) {
        write_(held_.front().text);
        held_.pop_front();
    }
}

void HeldLines::forget_after(std::int64_t ms) {
    while (!held_.empty() && held_.back().ms > ms) held_.pop_back();
}

}  // namespace vuro
