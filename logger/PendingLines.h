#pragma once
// Lines written on other threads (the site publisher's), kept for the logger's main loop,
// which alone writes to the console.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace logger {

// Add on any thread; Take on the main loop.
class CPendingLines {
public:
    // Lines kept at most; beyond, they are counted and told in one line.
    static constexpr std::size_t MAX_PENDING_LINES = 1000;

    void Add(const std::string& line);
    // The lines since the last call, oldest first.
    std::vector<std::string> Take();

private:
    std::mutex m_lock; // guards the two below
    std::deque<std::string> m_lines;
    std::uint64_t m_lost = 0;
};

} // namespace logger
