/*
 * Probes each port of a port table for a radio module. Per port it opens the link at the chosen
 * baud rate, sends a fixed command telegram, waits once for any telegram and stores the module
 * kind in that table entry. Progress texts go out through the show callback, and the blocking
 * receive runs through runBlocking. Run returns the counts and the index of the first port with a
 * module, which SummaryText turns into text.
 */
#include "monitor/ModuleDetector.h"

#include "linkwell/Linkwell.h"
#include "linkwell/ParamList.h"

#include <array>

using TelegramStructure::BasicTelegram;

namespace monitor {

CModuleDetector::CModuleDetector(CLinkwell& link, ShowText show, RunBlocking runBlocking)
    : m_link(link), m_show(std::move(show)), m_runBlocking(std::move(runBlocking)) {
    // Empty callbacks are replaced with a no-op and an inline runner, so Run can call both without
    // checking them.
    if (!m_show)
        m_show = [](const std::string&) {};
    if (!m_runBlocking)
        m_runBlocking = [](const std::function<void()>& job) { job(); };
}

BasicTelegram CModuleDetector::ProbeTelegram() {
    BasicTelegram probe;
    const std::array<BYTE, PROBE_DATA_BYTES> zeros{};
    probe.encapsulateTCT(PROBE_COMMAND, zeros.data(), PROBE_DATA_BYTES);
    return probe;
}

std::string CModuleDetector::WaitingText(const std::string& port) {
    return "Port " + port + " opened, please send telegrams\n Waiting for telegrams ...";
}

std::string CModuleDetector::ResultText(const std::string& word, const std::string& port) {
    return (word.empty() ? std::string("No module detected") : word) + "\nOn port " + port;
}

std::string CModuleDetector::SummaryText(const DetectionOutcome& outcome, const CPortTable& table) {
    std::string text = "Transcievers found: " + std::to_string(outcome.m_transceivers) +
                       "\nReceivers found: " + std::to_string(outcome.m_receivers) + "\n";
    // The bounds check keeps a stale index from reading past the table's entries.
    if (outcome.m_firstFound && *outcome.m_firstFound < table.Size())
        text += "Selecting module: " + table.Entries()[*outcome.m_firstFound].m_port + "\n";
    return text;
}

DetectionOutcome CModuleDetector::Run(CPortTable& table, DWORD baudRate) {
    DetectionOutcome outcome;
    const BasicTelegram probe = ProbeTelegram();
    CParamList params;
    m_link.EnumParam(&params);
    // The read timeout bounds each port's wait; the baud rate is set again before each Open.
    params.SetParam("RD Timeout Constant", READ_TIMEOUT_MS);

    for (std::size_t i = 0; i < table.Size(); ++i) {
        PortEntry& entry = table.Entry(i);
        params.SetParam("Baud Rate", baudRate);
        if (!m_link.Open(entry.m_port, &params)) {
            m_link.GetError(); // consumed: a port that does not open is simply not probed
            continue;
        }
        BasicTelegram command = probe;
        m_link.SendTelegram(&command);
        m_show(WaitingText(entry.m_port));

        BasicTelegram answer;
        BOOL received = FALSE;
        m_runBlocking([this, &answer, &received] { received = m_link.ReceiveTelegram(&answer); });
        // Only a successful receive of a valid telegram counts; an RCT command answer marks a
        // transceiver, any other kind a receiver.
        if (received && answer.m_valid) {
            const bool transceiver = answer.m_kind == TelegramStructure::KIND_RCT;
            ++(transceiver ? outcome.m_transceivers : outcome.m_receivers);
            entry.m_module = transceiver ? TRANSCEIVER : RECEIVER;
            if (!outcome.m_firstFound)
                outcome.m_firstFound = i;
        } else {
            entry.m_module.clear();
        }
        m_show(ResultText(entry.m_module, entry.m_port));

        // A port that cannot be closed ends the loop and sets m_bStoppedEarly; later ports keep
        // their earlier results.
        if (!m_link.Close()) {
            outcome.m_bStoppedEarly = true;
            break;
        }
    }
    return outcome;
}

} // namespace monitor
