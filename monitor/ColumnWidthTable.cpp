#include "monitor/ColumnWidthTable.h"

#include <algorithm>

namespace monitor {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool CColumnWidthTable::KeyLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Lower(x)) < static_cast<unsigned char>(Lower(y));
    });
}

std::optional<int> CColumnWidthTable::Find(std::string_view key) const {
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second;
}

int CColumnWidthTable::WidthOr(std::string_view key, int defaultWidth) const {
    return Find(key).value_or(defaultWidth);
}

bool CColumnWidthTable::Set(std::string_view key, int width) {
    if (key.empty() || width < 0 || width > MAX_WIDTH)
        return false;
    const auto it = m_entries.find(key);
    if (it != m_entries.end())
        it->second = width;
    else
        m_entries.emplace(std::string(key), width);
    return true;
}

void CColumnWidthTable::Take(std::string_view key, int width, int defaultWidth) {
    if (width == defaultWidth)
        Remove(key);
    else
        Set(key, width);
}

void CColumnWidthTable::Remove(std::string_view key) {
    const auto it = m_entries.find(key);
    if (it != m_entries.end())
        m_entries.erase(it);
}

bool CColumnWidthTable::operator==(const CColumnWidthTable& other) const {
    const KeyLess less;
    return std::equal(m_entries.begin(), m_entries.end(), other.m_entries.begin(),
                      other.m_entries.end(), [&less](const auto& a, const auto& b) {
                          return !less(a.first, b.first) && !less(b.first, a.first) &&
                                 a.second == b.second;
                      });
}

std::string CColumnWidthTable::PluginKey(std::string_view heading) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string key = "Plugin:";
    for (std::size_t i = 0; i < heading.size(); ++i) {
        const auto c = static_cast<unsigned char>(heading[i]);
        const bool last = i + 1 == heading.size();
        if (c == '%' || c == '=' || c < 0x20 || c == 0x7F || (last && (c == ' ' || c == '\t'))) {
            key += '%';
            key += digits[c >> 4];
            key += digits[c & 0x0F];
        } else {
            key += static_cast<char>(c);
        }
    }
    return key;
}

} // namespace monitor
