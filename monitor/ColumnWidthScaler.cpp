#include "monitor/ColumnWidthScaler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace monitor {

namespace {

double FactorOf(double averageCharWidth) {
    // Also false for NaN.
    if (averageCharWidth > 0 && std::isfinite(averageCharWidth))
        return averageCharWidth / CColumnWidthScaler::DESIGN_CHAR_WIDTH;
    return 1.0;
}

int CeilToInt(double value) {
    constexpr double largest = std::numeric_limits<int>::max();
    if (!(value < largest))
        return std::numeric_limits<int>::max();
    return value < 0 ? 0 : static_cast<int>(std::ceil(value));
}

} // namespace

CColumnWidthScaler::CColumnWidthScaler(double averageCharWidth)
    : m_factor(FactorOf(averageCharWidth)) {}

CColumnWidthScaler::CColumnWidthScaler(TextWidth textWidth, int cellPadding)
    : m_textWidth(std::move(textWidth)), m_cellPadding(std::max(cellPadding, 0)) {
    if (!m_textWidth)
        return;
    m_factor = FactorOf(m_textWidth(SAMPLE_TEXT) / static_cast<double>(SAMPLE_TEXT.size()));
    // Digits in a proportional font need not be equally wide, and hexadecimal letters
    // rarely are.
    double widest = -1;
    for (const char digit : SAMPLE_TEXT) {
        const double width = m_textWidth(std::string_view(&digit, 1));
        if (width > widest) {
            widest = width;
            m_widestHexDigit = digit;
            if (digit <= '9')
                m_widestDigit = digit;
        }
    }
}

int CColumnWidthScaler::Scale(int designWidth) const {
    if (designWidth <= 0)
        return designWidth;
    // A small tolerance keeps an exact product (factor 2 of 40) from being rounded up by the
    // representation error of the factor.
    const double scaled = std::ceil(designWidth * m_factor - 1e-9);
    constexpr double largest = std::numeric_limits<int>::max();
    if (scaled >= largest)
        return std::numeric_limits<int>::max();
    return scaled < 1 ? 1 : static_cast<int>(scaled);
}

int CColumnWidthScaler::NeededWidth(std::string_view sample) const {
    if (!m_textWidth)
        return 0;
    std::string text(sample);
    for (char& c : text) {
        if (c == '9')
            c = m_widestDigit;
        else if (c == 'F')
            c = m_widestHexDigit;
    }
    const int glyphs = CeilToInt(m_textWidth(text));
    return glyphs > std::numeric_limits<int>::max() - m_cellPadding
               ? std::numeric_limits<int>::max()
               : glyphs + m_cellPadding;
}

int CColumnWidthScaler::DefaultWidth(const ColumnSizing& column) const {
    if (column.fixedWidth || column.width <= 0)
        return column.width;
    int width = Scale(column.width);
    for (const std::string_view sample : column.samples)
        width = std::max(width, NeededWidth(sample));
    return width;
}

} // namespace monitor
