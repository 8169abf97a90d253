/*
 * Wraps the library link for the monitor. Open builds the parameter list, derives the bare port
 * name, opens the port, sets reconnect and the telegram notice, then starts the receiving thread;
 * Close and Shutdown undo those steps. m_open and m_port record the last Open, and m_openError
 * keeps the error of a port that did not open. Failures reach the user through the message
 * service.
 */
#include "monitor/MonitorLink.h"

#include "monitor/PortText.h"

#include "linkwell/ErrorCodes.h"
#include "linkwell/ParamList.h"

#include <cerrno>

using TelegramStructure::BasicTelegram;

CMonitorLink::CMonitorLink(CLinkwell& link, CSettingsStore& settings, CMessageService& messages)
    : m_link(link), m_settings(settings), m_messages(messages) {}

DWORD CMonitorLink::BaudRate(int index) {
    // Any index outside the table falls back to the default: -1 or 15 both become index 6, which
    // gives 9600.
    if (index < 0 || index >= static_cast<int>(BAUD_RATES.size()))
        index = DEFAULT_BAUD_INDEX;
    return BAUD_RATES[static_cast<std::size_t>(index)];
}

bool CMonitorLink::Open(std::string_view comboText, CNotifyTarget* target,
                        SNotifyMessages messages) {
    CParamList params;
    // The list starts with the library's own parameters, so only the read timeout and the baud
    // rate are overridden.
    m_link.EnumParam(&params);
    params.SetParam("RD Timeout Constant", READ_TIMEOUT_MS);
    params.SetParam("Baud Rate", BaudRate(m_settings.m_iUsedSerialBaudRateIndex));

    m_port = monitor::PortNameFromComboText(comboText);
    // Reset before opening, so a successful Open leaves NO_ERROR_CODE and not an earlier failure.
    m_openError = CErrorHandler::NO_ERROR_CODE;
    if (!m_link.Open(m_port, &params)) {
        ShowOpenError();
        return false;
    }
    // A zero or negative setting is passed on as 0.
    const DWORD bufferSize =
        m_settings.m_iMaxRawTelBufSize > 0 ? static_cast<DWORD>(m_settings.m_iMaxRawTelBufSize) : 0;
    // The port is reopened only when both a link message and the m_bAutoReconnect setting are
    // nonzero.
    m_link.SetAutoReconnect(messages.link != 0 && m_settings.m_bAutoReconnect != 0, messages.link);
    m_link.SetTelegramNotice(messages.notice);
    if (!m_link.StartReceivingTelegrams(target, bufferSize, messages.telegram, messages.error)) {
        // An open port without a receiving thread would look connected and show nothing.
        m_link.Close();
        m_messages.ShowBox(CAPTION_LINKWELL, TEXT_START_FAILED, EMessageIcon::Error);
        return false;
    }
    m_open = true;
    return true;
}

bool CMonitorLink::Close() {
    bool ok = true;
    if (!m_link.StopReceivingTelegrams(FALSE)) {
        m_messages.ShowBox(CAPTION_LINKWELL, TEXT_STOP_FAILED, EMessageIcon::Error);
        ok = false;
    }
    if (!m_link.Close()) {
        m_messages.ShowBox(CAPTION_LINKWELL, TEXT_CLOSE_FAILED, EMessageIcon::Error);
        ok = false;
    }
    // The link counts as closed even when a step failed.
    m_open = false;
    return ok;
}

void CMonitorLink::Shutdown() {
    if (m_link.IsReceiveingThreadRunning())
        m_link.StopReceivingTelegrams(TRUE);
    // The notify window is detached before closing, so nothing is posted to a holder that is
    // ending.
    m_link.SetProcWindow(nullptr);
    if (m_open)
        m_link.Close();
    m_open = false;
}

bool CMonitorLink::TakeTelegram(BasicTelegram& out, UINT& count) {
    count = 0;
    return m_link.GetTelegramFromBuffer(&out, &count) != FALSE;
}

std::string CMonitorLink::OpenFailureText(std::string_view libraryText, std::string_view port,
                                          UINT error) {
    std::string text(libraryText);
    text += "\n\nPort: ";
    if (port.empty())
        text += "(none)";
    else
        text += port;
    // Only a failed open with exactly this system error code gets the dialout hint appended.
    if (error == SERIAL_ERR_SYSTEM + EACCES) {
        text += "\n\n";
        text += TEXT_DIALOUT_HINT;
    }
    return text;
}

void CMonitorLink::ShowOpenError() {
    // The code is read once and stored in m_openError, so both OpenError and the message box use
    // the same value.
    const UINT error = m_link.GetError();
    m_openError = error;
    std::string text;
    m_link.FormatErrorMsg(error, text);
    m_messages.ShowBox(CAPTION_SERIAL, OpenFailureText(text, m_port, error), EMessageIcon::Warning);
}
