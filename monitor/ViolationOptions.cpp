/*
 * Holds the dialog's editable copy of the violation settings, loaded from the store in the
 * constructor, and writes it back in three steps at different times. The mode radio writes through
 * at once, Accept writes the four switches, and Close writes the target texts and a readable
 * handle. UpdateEnables runs after construction and after every mode or click-switch change, so
 * the control states always follow those two values.
 */
#include "monitor/ViolationOptions.h"

#include <cctype>
#include <cstdio>

namespace monitor {

CViolationOptions::CViolationOptions(CSettingsStore& settings)
    : addLog(settings.m_bTViolationAddLog != 0), triggerDtr(settings.m_bTViolationTriggerDTR != 0),
      sendClick(settings.m_bTViolationSendClickMessage != 0), beep(settings.m_bTViolationBeep != 0),
      windowTitle(settings.m_sTViolationWindowTitle),
      windowButton(settings.m_sTViolationWindowButton),
      handleText(FormatHandle(static_cast<std::uint32_t>(settings.m_iTViolationHandler))),
      m_settings(settings), m_fromTitle(settings.m_bTViolationFromTitle != 0) {
    UpdateEnables();
}

void CViolationOptions::SetFromTitle(bool fromTitle) {
    m_fromTitle = fromTitle;
    m_settings.m_bTViolationFromTitle = fromTitle ? 1 : 0;
    UpdateEnables();
}

void CViolationOptions::SetSendClick(bool on) {
    sendClick = on;
    UpdateEnables();
}

// The off branch touches only the handle edit, so the title and button edits keep their last
// state. For example, in title mode, turning the click switch off leaves both edits enabled.
void CViolationOptions::UpdateEnables() {
    m_enables.modeRadios = sendClick;
    m_enables.testClick = sendClick;
    if (sendClick) {
        m_enables.titleEdit = m_fromTitle;
        m_enables.buttonEdit = m_fromTitle;
        m_enables.handleEdit = !m_fromTitle;
    } else {
        m_enables.handleEdit = false;
    }
}

ViolationSettings CViolationOptions::Current() const {
    ViolationSettings s;
    s.addLog = addLog;
    s.triggerDtr = triggerDtr;
    s.sendClick = sendClick;
    s.beep = beep;
    s.fromTitle = m_fromTitle;
    s.windowTitle = windowTitle;
    s.windowButton = windowButton;
    // An unreadable handle text tests the click against handle 0, not against the stored handle.
    s.handle = ParseHandle(handleText).value_or(0);
    return s;
}

void CViolationOptions::Accept() {
    m_settings.m_bTViolationAddLog = addLog ? 1 : 0;
    m_settings.m_bTViolationTriggerDTR = triggerDtr ? 1 : 0;
    m_settings.m_bTViolationSendClickMessage = sendClick ? 1 : 0;
    m_settings.m_bTViolationBeep = beep ? 1 : 0;
}

bool CViolationOptions::Close() {
    m_settings.m_sTViolationWindowTitle = windowTitle;
    m_settings.m_sTViolationWindowButton = windowButton;
    const auto handle = ParseHandle(handleText);
    // Title and button are stored even when the handle fails to parse; the caller learns of the
    // failure only through the false result.
    if (handle)
        m_settings.m_iTViolationHandler = static_cast<int>(*handle);
    return handle.has_value();
}

// For example, " 0x1A2b " trims to "1A2b" and gives 0x1A2B, which is 6699. An empty text, or a
// bare "0x", gives 0.
std::optional<std::uint32_t> CViolationOptions::ParseHandle(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // The check runs after each digit, so "100000000" fails at its ninth digit. Leading zeros
        // add nothing, so "0000000001" still parses.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::string CViolationOptions::FormatHandle(std::uint32_t handle) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(handle));
    return text;
}

ViolationSettings CViolationOptions::FromStore(const CSettingsStore& settings) {
    ViolationSettings s;
    s.addLog = settings.m_bTViolationAddLog != 0;
    s.triggerDtr = settings.m_bTViolationTriggerDTR != 0;
    s.sendClick = settings.m_bTViolationSendClickMessage != 0;
    s.beep = settings.m_bTViolationBeep != 0;
    s.fromTitle = settings.m_bTViolationFromTitle != 0;
    s.windowTitle = settings.m_sTViolationWindowTitle;
    s.windowButton = settings.m_sTViolationWindowButton;
    s.handle = static_cast<std::uint32_t>(settings.m_iTViolationHandler);
    return s;
}

} // namespace monitor
