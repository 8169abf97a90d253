#include "monitor/ColumnWidthScaler.h"

#include <cmath>
#include <limits>

namespace monitor {

CColumnWidthScaler::CColumnWidthScaler(double averageCharWidth) {
    // Also false for NaN.
    if (averageCharWidth > 0 && std::isfinite(averageCharWidth))
        m_factor = averageCharWidth / DESIGN_CHAR_WIDTH;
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

CSettingsStore::ColumnWidths
CColumnWidthScaler::ScaleAll(const CSettingsStore::ColumnWidths& design) const {
    CSettingsStore::ColumnWidths scaled{};
    for (std::size_t column = 0; column < design.size(); ++column)
        scaled[column] = Scale(design[column]);
    return scaled;
}

CSettingsStore::ColumnWidths
CColumnWidthScaler::StartLogWidths(const CSettingsStore::ColumnWidths& settingsTable) const {
    // Equal to the defaults in every column: nobody set a width, so these are the defaults.
    if (settingsTable == CSettingsStore::DefaultLogColWidths())
        return ScaleAll(settingsTable);
    return settingsTable;
}

} // namespace monitor
