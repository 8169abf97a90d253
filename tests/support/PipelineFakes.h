#pragma once
// Fakes for the receive chain (observer, log sink, telegram source) and builders of
// received frames as the library's receiving thread hands them out.

#include "monitor/LogSink.h"
#include "monitor/MonitorObserver.h"
#include "monitor/TelegramSource.h"

#include "support/MonitorFakes.h"

#include "linkwell/BasicTelegram.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace monitortest {

// Frame bytes with the checksum (last byte) computed over positions 2..n-2.
inline std::vector<BYTE> WithChecksum(std::vector<BYTE> frame) {
    unsigned sum = 0;
    for (std::size_t i = 2; i + 1 < frame.size(); ++i)
        sum += frame[i];
    frame.back() = static_cast<BYTE>(sum);
    return frame;
}

// A whole frame read and decoded as the receiving thread does it, stamped `atMs` after
// 09:45:27.000 on 13 January 2010.
inline TelegramStructure::BasicTelegram Received(const std::vector<BYTE>& frame, int atMs = 123) {
    TelegramStructure::BasicTelegram t;
    for (std::size_t i = 0; i < frame.size() && i < TelegramStructure::SERIAL_TELEGRAM_SIZE; ++i)
        t.m_serialTelegram[i] = frame[i];
    t.m_length = static_cast<BYTE>(frame[2] & 0x1F);
    t.m_time = At(atMs);
    t.m_errorCode = TelegramStructure::RESULT_OK;
    t.m_kind = (frame[2] >> 5) & 7;
    if (t.m_kind == TelegramStructure::KIND_RCT)
        t.decapsulateRCT(nullptr, nullptr);
    else
        t.decapsulateRRT();
    return t;
}

// A broken frame: result `code` with the bytes that were read and the length the reader
// reported.
inline TelegramStructure::BasicTelegram Broken(DWORD code, const std::vector<BYTE>& bytes,
                                               BYTE length, int atMs = 123) {
    TelegramStructure::BasicTelegram t;
    for (std::size_t i = 0; i < bytes.size() && i < TelegramStructure::SERIAL_TELEGRAM_SIZE; ++i)
        t.m_serialTelegram[i] = bytes[i];
    t.m_length = length;
    t.m_time = At(atMs);
    t.m_errorCode = code;
    return t;
}

// 4BS telegram of sender 0x01800001, L = 11.
inline std::vector<BYTE> FourBsFrame(DWORD id = 0x01800001, BYTE status = 0x00) {
    return WithChecksum({0xA5, 0x5A, 0x0B, 0x07, 0x08, 0x28, 0x0B, 0x80,
                         static_cast<BYTE>(id >> 24), static_cast<BYTE>(id >> 16),
                         static_cast<BYTE>(id >> 8), static_cast<BYTE>(id), status, 0x00});
}

// Records everything the engine asks of the window, in order, as short texts, and keeps
// the rows.
class FakeObserver final : public monitor::IMonitorObserver {
public:
    std::vector<std::string> events;
    std::vector<monitor::LogRow> rows;
    std::vector<std::pair<monitor::StatLineChange, monitor::StatLine>> statLines;
    std::vector<TelegramStructure::BasicTelegram> dialogTelegrams;
    std::vector<TelegramStructure::BasicTelegram> pluginTelegrams;
    std::vector<std::string> texts[monitor::kStatusPartCount];
    bool icons[monitor::kStatusPartCount] = {};
    bool dialogsActive = false;
    int connectEnabled = 0;
    int updateDepth = 0;

    void BeginUpdate() override { ++updateDepth; }
    void EndUpdate() override { --updateDepth; }
    void AddLogRow(const monitor::LogRow& row) override {
        rows.push_back(row);
        events.push_back("row " + row.cells[monitor::LOG_COL_TYPE]);
    }
    void ClearLogList() override { events.push_back("clear log"); }
    void StatLineChanged(const monitor::StatLineChange& change,
                         const monitor::StatLine& line) override {
        statLines.emplace_back(change, line);
        events.push_back("stat line " + std::to_string(change.line));
    }
    void ClearStatList() override { events.push_back("clear stat"); }
    void ShowReceiverColumns() override { events.push_back("receiver columns"); }
    void RebuildStatusBar(bool withStartTime) override {
        events.push_back(withStartTime ? "status bar with start" : "status bar");
        for (bool& icon : icons)
            icon = false;
    }
    void SetStatusText(monitor::StatusPart part, const std::string& text) override {
        texts[part].push_back(text);
    }
    void SetStatusIcon(monitor::StatusPart part, bool on) override {
        icons[part] = on;
        events.push_back("icon " + std::to_string(part) + (on ? " on" : " off"));
    }
    void PassToDialogs(const TelegramStructure::BasicTelegram& t) override {
        dialogTelegrams.push_back(t);
        events.push_back("dialogs");
    }
    void PassToPlugins(const TelegramStructure::BasicTelegram& t) override {
        pluginTelegrams.push_back(t);
        events.push_back("plugins");
    }
    bool IsReceivingDlgActive() override { return dialogsActive; }
    void EnableConnectButton() override { ++connectEnabled; }
    void OfferLogFileClear() override { events.push_back("offer log file clear"); }

    std::string LastText(monitor::StatusPart part) const {
        return texts[part].empty() ? std::string("<none>") : texts[part].back();
    }
};

// Keeps what was written; the next results can be set.
class FakeLogSink final : public monitor::ILogSink {
public:
    std::vector<std::string> written;
    std::string flushedText;      // what reached the "file" at the flushes
    std::deque<int> writeResults; // next Write results; empty: ok
    int flushResult = monitor::kLogWriteOk;
    int flushes = 0;
    bool open = true;

    int Write(std::string_view text) override {
        written.emplace_back(text);
        m_pending += text;
        if (writeResults.empty())
            return monitor::kLogWriteOk;
        const int result = writeResults.front();
        writeResults.pop_front();
        return result;
    }
    int Flush() override {
        ++flushes;
        flushedText += m_pending;
        m_pending.clear();
        return flushResult;
    }
    bool IsOpen() const override { return open; }
    std::string Location() const override { return "/logs/CorvaneLog.txt"; }

private:
    std::string m_pending;
};

// Hands out queued telegrams and reports the fill level like the library's buffer.
class FakeSource final : public monitor::ITelegramSource {
public:
    std::deque<TelegramStructure::BasicTelegram> queue;
    int takes = 0;

    bool Take(TelegramStructure::BasicTelegram& out, UINT& count) override {
        ++takes;
        count = static_cast<UINT>(queue.size());
        if (queue.empty())
            return false;
        out = queue.front();
        queue.pop_front();
        return true;
    }
};

} // namespace monitortest
