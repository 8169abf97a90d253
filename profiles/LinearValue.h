#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// One trend gauge of the selected profile: a raw scale mapped linearly onto a scaled one,
// and the history of the scaled values received, oldest first.
//
// Scale. The mapping uses the slope (scaled max - scaled min) / (raw max - raw min) and
// starts from the scaled end that raw 0 belongs to: ascending scales from the scaled
// minimum, descending ones (slope < 0) from the scaled maximum. The raw minimum itself is
// not an offset, so a scale is exact when its raw side starts at 0. Equal raw bounds give
// no usable slope: the values are then not finite, and whoever shows them must check
// (std::isfinite).
//
// Thread affinity: none; owned by one CProfileDocument and used on its thread.
class CLinearValue {
public:
    // Values kept in the history of every gauge.
    static constexpr std::size_t CAPACITY = 100;

    CLinearValue(std::string name, std::string units, std::int32_t rawMinimum,
                 std::int32_t rawMaximum, double scaledMinimum, double scaledMaximum);

    // Scales `raw` and appends it; a full history drops its oldest value first.
    void AddRaw(std::uint32_t raw);

    const std::string& Name() const { return m_name; }
    const std::string& Units() const { return m_units; }
    std::int32_t RawMinimum() const { return m_rawMinimum; }
    std::int32_t RawMaximum() const { return m_rawMaximum; }
    double ScaledMinimum() const { return m_scaledMinimum; }
    double ScaledMaximum() const { return m_scaledMaximum; }
    std::size_t Capacity() const { return CAPACITY; }
    const std::deque<double>& History() const { return m_history; }

private:
    std::string m_name;
    std::string m_units;
    std::int32_t m_rawMinimum;
    std::int32_t m_rawMaximum;
    double m_scaledMinimum;
    double m_scaledMaximum;
    std::deque<double> m_history;
};
