#pragma once

#include "monitor/SettingsStore.h"

#include <optional>
#include <string>
#include <string_view>

namespace monitor {

// The values the "Settings" dialog edits, as the dialog holds them: the line limits as the
// typed texts, so that a value that is no number or out of bounds gets a clear message and
// the stored settings stay as they were.
struct SGeneralSettings {
    // A list shows at least one line; the upper bound keeps a typing slip from filling the
    // memory with lines.
    static constexpr int MIN_LINES = 1;
    static constexpr int MAX_LINES = 100'000;
    static constexpr std::size_t MAX_SEPARATOR_LENGTH = 1;

    bool showTRT = true;
    bool showRCT = true;
    bool showTCT = true;
    bool showErrorMessages = false;
    int baudIndex = 6; // into CMonitorLink::BAUD_RATES
    std::string separator;
    std::string logLines;
    std::string statLines;
    bool autoloadPlugins = true;

    static SGeneralSettings FromStore(const CSettingsStore& store);
    // The message that refuses these values, or nothing when they may be stored.
    std::optional<std::string> Problem() const;
    // Stores every value; false (and nothing stored) when Problem() refuses them.
    bool ApplyTo(CSettingsStore& store) const;

    // A line limit from its text: a whole number from MIN_LINES to MAX_LINES, blanks around
    // it allowed.
    static std::optional<int> ParseLines(std::string_view text);
};

} // namespace monitor
