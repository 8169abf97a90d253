#include "monitor/ui/ColumnSort.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ColumnSort {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Value of a text that from_chars found too large or too small: the exponent's sign tells
// which of the two it was.
double OutOfRangeValue(std::string_view digits, bool negative) {
    const auto e = digits.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
    const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -magnitude : magnitude;
}

struct SSortKey {
    std::size_t line;
    std::optional<double> number; // set only in a numeric sort
};

} // namespace

std::optional<double> ParseDecimalNumber(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan"; a decimal number starts with a digit or
    // with the point of ".5".
    if (text.empty() || !(IsDigit(text.front()) || text.front() == '.'))
        return std::nullopt;
    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ptr != end)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        return OutOfRangeValue(text, negative);
    if (ec != std::errc())
        return std::nullopt;
    return negative ? -value : value;
}

ESortKind ChooseSortKind(const std::vector<std::string>& cells) {
    std::size_t numbers = 0;
    for (const auto& cell : cells)
        numbers += ParseDecimalNumber(cell) ? 1 : 0;
    return numbers > cells.size() - numbers ? ESortKind::Numeric : ESortKind::Text;
}

int CompareTexts(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto fa = static_cast<unsigned char>(FoldAscii(a[i]));
        const auto fb = static_cast<unsigned char>(FoldAscii(b[i]));
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

std::vector<std::size_t> SortLineOrder(const std::vector<std::string>& cells, bool ascending) {
    const bool numeric = ChooseSortKind(cells) == ESortKind::Numeric;
    std::vector<SSortKey> keys(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        keys[i].line = i;
        if (numeric)
            keys[i].number = ParseDecimalNumber(cells[i]);
    }

    // Direction turns each comparison around rather than reversing the result, so that
    // equal cells keep their order either way.
    const auto textBefore = [&](const SSortKey& a, const SSortKey& b) {
        const int c = CompareTexts(cells[a.line], cells[b.line]);
        return ascending ? c < 0 : c > 0;
    };
    const auto before = [&](const SSortKey& a, const SSortKey& b) {
        if (!numeric)
            return textBefore(a, b);
        if (a.number && b.number)
            return ascending ? *a.number < *b.number : *a.number > *b.number;
        if (a.number || b.number)
            return a.number.has_value(); // numbers ahead of the rest in both directions
        return textBefore(a, b);
    };
    std::stable_sort(keys.begin(), keys.end(), before);

    std::vector<std::size_t> order(keys.size());
    std::transform(keys.begin(), keys.end(), order.begin(),
                   [](const SSortKey& k) { return k.line; });
    return order;
}

} // namespace ColumnSort
