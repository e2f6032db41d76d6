// The memory behind --unique: the labels printed most recently, so that a repeated reply is printed
// once. It is bounded both in labels and in bytes, like the window's list, so that a flood of
// distinct 8 KB replies cannot exhaust the machine; past either bound it forgets the oldest
// labels first, and a forgotten label is printed again when it comes back.
#pragma once

#include <cstddef>
#include <deque>
#include <set>
#include <string>

namespace netlocus::scan {

class RecentLabels {
public:
    static constexpr std::size_t defaultMaximumLabels = 100'000;
    static constexpr std::size_t defaultMaximumBytes = 64 * 1024 * 1024;

    explicit RecentLabels(std::size_t maximumLabels = defaultMaximumLabels,
                          std::size_t maximumBytes = defaultMaximumBytes);

    // True when `label` is not remembered yet; it is remembered from now on.
    bool firstSighting(const std::u16string& label);

    std::size_t size() const { return m_order.size(); }
    std::size_t bytes() const { return m_bytes; }

private:
    void forgetOldest();

    std::size_t m_maximumLabels;
    std::size_t m_maximumBytes;
    std::set<std::u16string> m_labels;
    std::deque<const std::u16string*> m_order; // oldest first; points into m_labels
    std::size_t m_bytes = 0;
};

} // namespace netlocus::scan
