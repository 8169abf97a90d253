#pragma once

#include "messagebox/MessageService.h"
#include "monitor/SettingsStore.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Linkwell.h"
#include "linkwell/NotifyTarget.h"

#include <array>
#include <string>
#include <string_view>

// Opening and closing of the module link for the monitor: the library's parameter list with
// the monitor's read timeout and baud rate, the port name out of the combo text, the start
// and stop of the receiving thread, and the messages the user sees when a step fails.
// Free of widgets; the monitor view enables its controls according to the outcome.
//
// Threads: the user-interface thread. The referenced objects must outlive this one.
class CMonitorLink {
public:
    static constexpr const char* CAPTION_SERIAL = "CRITICAL ERROR MODUL SERIAL";
    static constexpr const char* CAPTION_LINKWELL = "FATAL ERROR LINKWELL";
    static constexpr const char* TEXT_START_FAILED =
        "FATAL ERROR: Couldn't start receiving thread!";
    static constexpr const char* TEXT_STOP_FAILED = "FATAL ERROR: Couldn't stop receiving thread!";
    static constexpr const char* TEXT_CLOSE_FAILED = "FATAL ERROR: Couldn't close port!";
    // Added to the library's text when the port could not be opened for lack of rights.
    static constexpr const char* TEXT_DIALOUT_HINT =
        "Serial ports may be used by the members of the group \"dialout\" only. Add your user "
        "to it (sudo adduser $USER dialout), then log out and log in again.";

    // Milliseconds the receiving thread waits for the first byte of a frame ("RD Timeout
    // Constant"); stopping the thread takes up to this long.
    static constexpr DWORD READ_TIMEOUT_MS = 1500;
    // Baud rates selectable through m_iUsedSerialBaudRateIndex.
    static constexpr std::array<DWORD, 15> BAUD_RATES{110,   300,   600,    1200,   2400,
                                                      4800,  9600,  14400,  19200,  38400,
                                                      56000, 57600, 115200, 128000, 256000};
    static constexpr int DEFAULT_BAUD_INDEX = 6;

    // Messages posted to the notify target by the receiving thread.
    struct SNotifyMessages {
        UINT telegram;
        UINT error;
        // The link state (ELinkState); 0: the port is not reopened when it goes away,
        // whatever the setting m_bAutoReconnect says.
        UINT link = 0;
        // One telegram message per telegram, or, for an owner that takes the buffer on its
        // own timer, at most one per batch the thread buffers (see ETelegramNotice).
        ETelegramNotice notice = ETelegramNotice::EachTelegram;
    };

    CMonitorLink(CLinkwell& link, CSettingsStore& settings, CMessageService& messages);

    // The message shown when the port `port` could not be opened: the library's text of the
    // error `error` first, then the port, and for a port the user has no right to open
    // (serial device error 400 + EACCES) how to get that right.
    static std::string OpenFailureText(std::string_view libraryText, std::string_view port,
                                       UINT error);

    // The rate of a baud index; an index outside the table (a damaged settings file) gives
    // the default 9600.
    static DWORD BaudRate(int index);

    // Opens the port named by `comboText` (see PortNameFromComboText) with the library's
    // parameters, read timeout READ_TIMEOUT_MS and the baud rate of the settings, and starts
    // the receiving thread with `target`, the buffer size m_iMaxRawTelBufSize and `messages`;
    // with a link message and m_bAutoReconnect, a port that goes away is reopened.
    // On failure the reason has been shown (a port that does not open: OpenFailureText), the
    // port is closed again and false returned.
    bool Open(std::string_view comboText, CNotifyTarget* target, SNotifyMessages messages);
    // Stops the receiving thread (it ends within one read timeout) and closes the port,
    // showing a message for each step that fails. The link counts as closed afterwards.
    // True when both steps succeeded. Telegrams still buffered stay for TakeTelegram.
    bool Close();
    // As Close, without messages and without the notify target: for the end of the program.
    void Shutdown();

    bool IsOpen() const { return m_open; }
    // The bare port name used by the last Open.
    const std::string& Port() const { return m_port; }
    // The library's error code of the last Open whose port did not open (the library hands
    // a code out only once); NO_ERROR_CODE when it opened.
    UINT OpenError() const { return m_openError; }

    // Takes the oldest buffered telegram into `out`; `count` receives the number buffered
    // before the removal. False when the buffer is empty.
    bool TakeTelegram(TelegramStructure::BasicTelegram& out, UINT& count);

private:
    void ShowOpenError();

    CLinkwell& m_link;
    CSettingsStore& m_settings;
    CMessageService& m_messages;
    bool m_open = false;
    std::string m_port;
    UINT m_openError = CErrorHandler::NO_ERROR_CODE;
};
