#pragma once

#include "monitor/ColumnSizing.h"

#include <functional>
#include <string_view>

namespace monitor {

// Default column widths of the report lists in the lists' font. The defaults are pixel
// widths laid out for characters DESIGN_CHAR_WIDTH pixels wide on average; a larger font
// needs proportionally wider columns, or the cells are cut ("17:5..." instead of a time
// stamp). Only defaults go through here: widths the user set (dragged, fitted, stored) are
// pixels of the user's screen and are used as they are.
//
// The average character width is measured over SAMPLE_TEXT, the characters the cells are
// mostly made of (digits and hexadecimal letters), rather than taken from the font's own
// average, which for many fonts is well below the width of its digits. Scaling alone does
// not make every text fit (a narrow design width, a font whose minus sign or capitals are
// wide, cell margins that do not grow with the font), so a scaler that can measure texts
// also widens a default to the column's widest normal texts.
//
// A plain value: any thread (the measure given must be callable from there).
class CColumnWidthScaler {
public:
    // Average width, in pixels, of the SAMPLE_TEXT characters in the font the default widths
    // were laid out for. At this width the log list's 52-pixel "Time" column holds a time
    // stamp with milliseconds and the cell margins, even in a fixed-pitch font.
    static constexpr double DESIGN_CHAR_WIDTH = 3.75;
    static constexpr std::string_view SAMPLE_TEXT = "0123456789ABCDEF";

    // Pixels the glyphs of a UTF-8 text take in the list's font (its advance).
    using TextWidth = std::function<double(std::string_view text)>;

    // `averageCharWidth`: the font's average width of the SAMPLE_TEXT characters, in pixels
    // (the width of the whole text divided by its length). A width that is not a positive
    // number (no font measured) leaves every width as it is. Measures no texts.
    explicit CColumnWidthScaler(double averageCharWidth);
    // Measures the font with `textWidth`; `cellPadding` is what a cell adds around its text
    // (margins and grid line), in pixels.
    CColumnWidthScaler(TextWidth textWidth, int cellPadding);

    // The factor from design widths to the font's widths; 1 when nothing was measured.
    double Factor() const { return m_factor; }

    // A default width in pixels for the font: rounded up, so that a text that fits the
    // design width fits the result. 0 (a hidden column) and negative values stay as they
    // are; a positive width stays at least 1; the result never overflows.
    int Scale(int designWidth) const;
    // Pixels a cell needs to show `sample` whole, with '9' measured as the font's widest
    // decimal digit and 'F' as its widest hexadecimal digit; 0 without a measure.
    int NeededWidth(std::string_view sample) const;
    // The default width of a column: a fixed width as it is; a hidden column (0) stays
    // hidden; otherwise the scaled design width, widened to show every sample.
    int DefaultWidth(const ColumnSizing& column) const;

private:
    TextWidth m_textWidth;
    int m_cellPadding = 0;
    double m_factor = 1.0;
    char m_widestDigit = '0';
    char m_widestHexDigit = '0';
};

} // namespace monitor
