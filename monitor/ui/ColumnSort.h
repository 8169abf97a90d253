#pragma once
// How a report list orders its lines when the user clicks a column header. Plain functions
// without any widget or Qt type, so that the ordering rules are tested on their own.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ColumnSort {

enum class ESortKind {
    Numeric, // compare the cells by their numeric value
    Text     // compare the cells as texts
};

// The value of `text` when the whole text (blanks and tabs around it allowed) is a decimal
// floating-point number: optional sign, digits with an optional decimal point, optional
// exponent ("-1.000", ".5", "2e3"). Hexadecimal ("0x1A"), "inf", "nan", an empty text and a
// number followed by anything else ("12:30:00", "01.02.2024") are no numbers. Independent of
// the process locale: the decimal point is always '.'. A number too large for a double reads
// as +/-infinity, one too small as 0.
std::optional<double> ParseDecimalNumber(std::string_view text);

// Numeric when more cells read as numbers than not (empty cells count as not), else Text.
ESortKind ChooseSortKind(const std::vector<std::string>& cells);

// The new order of the lines whose cells of the sorted column are `cells`: element i of the
// result is the current index of the line that goes to position i. The order is stable
// (equal cells keep their order in both directions).
// - Numeric kind: numbers by value; cells that are no numbers always follow all numbers, in
//   both directions, and are ordered as texts among themselves in the same direction.
// - Text kind: every cell compared as text, case-insensitively for ASCII letters, ties
//   broken by the exact bytes.
std::vector<std::size_t> SortLineOrder(const std::vector<std::string>& cells, bool ascending);

// -1, 0 or 1 for the text order used above (a before b, equal, a after b).
int CompareTexts(std::string_view a, std::string_view b);

} // namespace ColumnSort
