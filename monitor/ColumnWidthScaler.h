#pragma once

#include "monitor/SettingsStore.h"

#include <string_view>

namespace monitor {

// Default column widths of the report lists in the desktop's font. The defaults are pixel
// widths laid out for characters DESIGN_CHAR_WIDTH pixels wide on average; a larger font
// needs proportionally wider columns, or the cells are cut ("17:5..." instead of a time
// stamp). Only defaults go through here: widths the user set (dragged, fitted, stored) are
// pixels of the user's screen and are used as they are.
//
// The average character width is measured over SAMPLE_TEXT, the characters the cells are
// mostly made of (digits and hexadecimal letters), rather than taken from the font's own
// average, which for many fonts is well below the width of its digits.
//
// A plain value: any thread.
class CColumnWidthScaler {
public:
    // Average width, in pixels, of the SAMPLE_TEXT characters in the font the default widths
    // were laid out for. At this width the log list's 52-pixel "Time" column holds a time
    // stamp with milliseconds and the cell margins, even in a fixed-pitch font.
    static constexpr double DESIGN_CHAR_WIDTH = 3.75;
    static constexpr std::string_view SAMPLE_TEXT = "0123456789ABCDEF";

    // `averageCharWidth`: the desktop font's average width of the SAMPLE_TEXT characters, in
    // pixels (the width of the whole text divided by its length). A width that is not a
    // positive number (no font measured) leaves every width as it is.
    explicit CColumnWidthScaler(double averageCharWidth);

    // The factor from design widths to the desktop font's widths; 1 when nothing was measured.
    double Factor() const { return m_factor; }

    // A default width in pixels for the desktop font: rounded up, so that a text that fits
    // the design width fits the result. 0 (a hidden column) and negative values stay as they
    // are; a positive width stays at least 1; the result never overflows.
    int Scale(int designWidth) const;
    // Scale applied to every width of a table.
    CSettingsStore::ColumnWidths ScaleAll(const CSettingsStore::ColumnWidths& design) const;

    // The log list's width table at start from the table the settings hold: the stored
    // widths as they are, or the scaled defaults when the table is the defaults (nothing
    // stored, an unreadable block, or a table saved untouched by an earlier version).
    CSettingsStore::ColumnWidths
    StartLogWidths(const CSettingsStore::ColumnWidths& settingsTable) const;

private:
    double m_factor = 1.0;
};

} // namespace monitor
