/*
 * Copies the general settings out of the settings store into editable values and back again. Line
 * counts travel as text, so the dialog can hold whatever was typed. Problem checks them and the
 * separator, and ApplyTo writes nothing unless every check passes.
 */
#include "monitor/GeneralSettings.h"

#include <charconv>

namespace monitor {

namespace {

// Cuts blanks and tabs at both ends; a text made only of those becomes empty.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string LinesProblem(const char* label) {
    return std::string(label) + " must be a whole number from " +
           std::to_string(SGeneralSettings::MIN_LINES) + " to " +
           std::to_string(SGeneralSettings::MAX_LINES) + ".";
}

} // namespace

SGeneralSettings SGeneralSettings::FromStore(const CSettingsStore& store) {
    SGeneralSettings values;
    values.showTRT = store.m_bShowTRT != 0;
    values.showRCT = store.m_bShowRCT != 0;
    values.showTCT = store.m_bShowTCT != 0;
    values.showErrorMessages = store.m_bShowErrorMessages != 0;
    values.baudIndex = store.m_iUsedSerialBaudRateIndex;
    values.separator = store.m_sLogValueSeparator;
    values.logLines = std::to_string(store.m_iMaxLogLineListCtrl);
    values.statLines = std::to_string(store.m_iMaxStatLineListCtrl);
    values.autoloadPlugins = store.m_bAutoloadPlugins != 0;
    return values;
}

// " 250 " gives 250. "12a" fails because parsing stops before the end, "+5" fails because
// from_chars takes no plus sign, and a number too large for int fails because from_chars reports
// it out of range.
std::optional<int> SGeneralSettings::ParseLines(std::string_view text) {
    text = Trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < MIN_LINES || value > MAX_LINES)
        return std::nullopt;
    return value;
}

std::optional<std::string> SGeneralSettings::Problem() const {
    if (!ParseLines(logLines))
        return LinesProblem("The number of lines showed in the Log window");
    if (!ParseLines(statLines))
        return LinesProblem("The number of lines showed in the Statistical window");
    // An empty separator passes this check.
    if (separator.size() > MAX_SEPARATOR_LENGTH)
        return std::string("The separator used in the log file is one character.");
    return std::nullopt;
}

bool SGeneralSettings::ApplyTo(CSettingsStore& store) const {
    // All checks run before any field is written, so a refused value leaves the store untouched.
    if (Problem())
        return false;
    store.m_bShowTRT = showTRT;
    store.m_bShowRCT = showRCT;
    store.m_bShowTCT = showTCT;
    store.m_bShowErrorMessages = showErrorMessages;
    store.m_iUsedSerialBaudRateIndex = baudIndex;
    store.m_sLogValueSeparator = separator;
    // These results cannot be empty here, because Problem has already accepted both texts.
    store.m_iMaxLogLineListCtrl = *ParseLines(logLines);
    store.m_iMaxStatLineListCtrl = *ParseLines(statLines);
    store.m_bAutoloadPlugins = autoloadPlugins;
    return true;
}

} // namespace monitor
