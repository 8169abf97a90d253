#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// The widths of a report list's columns that differ from their defaults, by column key
// (ColumnSizing::key), as the settings keep them: a width stays with its column wherever the
// column stands, and a column without an entry shows its default, which follows the font.
// Keys are compared without regard to ASCII case, as the settings file compares them.
//
// A plain value: any thread.
class CColumnWidthTable {
public:
    // Widths outside 0..MAX_WIDTH pixels (a damaged file) are never taken.
    static constexpr int MAX_WIDTH = 100000;

    struct KeyLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Entries = std::map<std::string, int, KeyLess>;

    std::optional<int> Find(std::string_view key) const;
    // The stored width of the column, else `defaultWidth`.
    int WidthOr(std::string_view key, int defaultWidth) const;
    // Stores a width; false (nothing changes) for an empty key or a width out of range.
    bool Set(std::string_view key, int width);
    // The width a column has now, whoever set it: stored, or forgotten when it is the
    // column's default, so that the column keeps following its default.
    void Take(std::string_view key, int width, int defaultWidth);
    void Remove(std::string_view key);
    void Clear() { m_entries.clear(); }
    bool Empty() const { return m_entries.empty(); }
    const Entries& All() const { return m_entries; }

    // The key of a plug-in's column: "Plugin:" and the heading, where '%', '=', control
    // characters and a blank or tab at the end are written as "%XX" (hexadecimal), so that
    // any heading makes a key the settings file reads back unchanged.
    static std::string PluginKey(std::string_view heading);

    // The same widths under the same keys (in any case).
    bool operator==(const CColumnWidthTable& other) const;

private:
    Entries m_entries;
};

} // namespace monitor
