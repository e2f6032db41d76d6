#include "tools/scan/recentlabels.h"

namespace netlocus::scan {

namespace {

std::size_t bytesOf(const std::u16string& label) {
    return label.size() * sizeof(char16_t);
}

} // namespace

RecentLabels::RecentLabels(std::size_t maximumLabels, std::size_t maximumBytes)
    : m_maximumLabels(maximumLabels)
    , m_maximumBytes(maximumBytes) {}

bool RecentLabels::firstSighting(const std::u16string& label) {
    if (m_labels.contains(label))
        return false;
    while (!m_order.empty() &&
           (m_order.size() >= m_maximumLabels || m_bytes + bytesOf(label) > m_maximumBytes))
        forgetOldest();
    // A label larger than the whole budget is printed but not remembered.
    if (m_order.size() >= m_maximumLabels || bytesOf(label) > m_maximumBytes)
        return true;
    // Elements of a set keep their address while others come and go.
    const std::u16string& kept = *m_labels.insert(label).first;
    m_order.push_back(&kept);
    m_bytes += bytesOf(kept);
    return true;
}

void RecentLabels::forgetOldest() {
    const std::u16string* oldest = m_order.front();
    m_order.pop_front();
    m_bytes -= bytesOf(*oldest);
    m_labels.erase(m_labels.find(*oldest));
}

} // namespace netlocus::scan
