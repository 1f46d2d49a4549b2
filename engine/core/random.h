// The game's random source: 32-bit unsigned, seedable, with a queue of scripted values served first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace eng {

class Random {
public:
    static Random& instance();
    /// Restarts the generator from `s` (the scripted queue is kept).
    void seed(uint64_t s);
    /// The next values to return, in order, before the generator is used again.
    void push_scripted(uint32_t v) { scripted_.push_back(v); }
    uint32_t next();
    /// Drops the scripted values not served yet (tests).
    void clear_scripted() { scripted_.clear(); }
    size_t scripted_count() const { return scripted_.size(); }

private:
    uint32_t next_raw();
    uint64_t state_ = 0x853c49e6748fea9bULL;
    std::deque<uint32_t> scripted_;
};

}  // namespace eng
