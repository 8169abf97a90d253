/*
 * Scales raw readings onto the gauge's scaled range and keeps only the newest CAPACITY of them.
 */
#include "profiles/LinearValue.h"

#include <utility>

CLinearValue::CLinearValue(std::string name, std::string units, std::int32_t rawMinimum,
                           std::int32_t rawMaximum, double scaledMinimum, double scaledMaximum)
    : m_name(std::move(name)), m_units(std::move(units)), m_rawMinimum(rawMinimum),
      m_rawMaximum(rawMaximum), m_scaledMinimum(scaledMinimum), m_scaledMaximum(scaledMaximum) {}

void CLinearValue::AddRaw(std::uint32_t raw) {
    // The raw bounds are 32-bit: their difference is exact in 64 bits and in a double.
    const double rawSpan = static_cast<double>(static_cast<std::int64_t>(m_rawMaximum) -
                                               static_cast<std::int64_t>(m_rawMinimum));
    const double slope = (m_scaledMaximum - m_scaledMinimum) / rawSpan;
    // Example: raw 0 to 255 onto 0 to 51 gives slope 0.2, so raw 100 becomes 20. Raw 255 to 0 onto
    // 0 to 51 gives slope -0.2, so raw 100 becomes 51 - 20 = 31.
    const double value = slope < 0 ? m_scaledMaximum + slope * static_cast<double>(raw)
                                   : m_scaledMinimum + slope * static_cast<double>(raw);
    if (m_history.size() >= CAPACITY)
        m_history.pop_front();
    m_history.push_back(value);
}
