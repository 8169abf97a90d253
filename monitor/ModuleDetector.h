#pragma once

#include "monitor/PortTable.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class CLinkwell;

namespace monitor {

// What a detection run found.
struct DetectionOutcome {
    int m_transceivers = 0;
    int m_receivers = 0;
    std::optional<std::size_t> m_firstFound; // table index of the first port with a module
    bool m_bStoppedEarly = false;            // a port could not be closed again
};

// Finds out which kind of radio module sits on each port of the table: opens the port, sends
// the software-version command and waits once for a telegram. A command answer means a
// transceiver; any other valid telegram a receiver (it answers no commands but passes on the
// radio telegrams the user sends during the wait). The word goes into the record's m_module.
//
// The probe is sent without showing it in the log. A port that does not open is skipped and
// keeps its earlier result; a port that stays silent loses it. A port that cannot be closed
// ends the run, since the link is then in an unknown state.
//
// Threads: the user-interface thread. The blocking receive runs through `runBlocking`, which
// the caller may hand to a worker thread while it keeps its window painted; the link is used
// by nobody else meanwhile. `link` must outlive the detector and be disconnected.
class CModuleDetector {
public:
    static constexpr BYTE PROBE_COMMAND = 0x4B; // read the module's software version
    static constexpr BYTE PROBE_DATA_BYTES = 11;
    static constexpr DWORD READ_TIMEOUT_MS = 1500;
    static constexpr const char* TRANSCEIVER = "Transceiver";
    static constexpr const char* RECEIVER = "Receiver";

    using ShowText = std::function<void(const std::string& text)>;
    using RunBlocking = std::function<void(const std::function<void()>& job)>;

    // `show` receives each progress text; `runBlocking` runs the blocking receive (by
    // default in the calling thread).
    CModuleDetector(CLinkwell& link, ShowText show, RunBlocking runBlocking = {});

    // Probes every record of `table` in order at `baudRate`.
    DetectionOutcome Run(CPortTable& table, DWORD baudRate);

    static TelegramStructure::BasicTelegram ProbeTelegram();
    // "Port <port> opened, please send telegrams\n Waiting for telegrams ..."
    static std::string WaitingText(const std::string& port);
    // "<word>\nOn port <port>" or, without a word, "No module detected\nOn port <port>".
    static std::string ResultText(const std::string& word, const std::string& port);
    // The counts, then "Selecting module: <port>\n" when a module was found.
    static std::string SummaryText(const DetectionOutcome& outcome, const CPortTable& table);

private:
    CLinkwell& m_link;
    ShowText m_show;
    RunBlocking m_runBlocking;
};

} // namespace monitor
