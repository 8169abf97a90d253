/*
 * Simulates a serial radio module on a pseudo-terminal. start checks the options, loads the replay
 * file in replay mode, builds the traffic schedule, opens the port and an optional symlink, and
 * then starts two threads. The reader thread parses frames from the PC, records them and writes
 * the responders' answers. The sender thread waits until a program opens the port, lets the
 * connection settle and then emits the scheduled frames. Callers can write directly with sendRaw,
 * sendTelegram and emitBurst, and can inspect or wait on SimulatorRecords. stop wakes every
 * sleeper, joins both threads, and only then removes the link and closes the port.
 */
#include "modulesim/ModuleSimulator.h"

#include "modulesim/FrameBuilder.h"
#include "modulesim/FrameParser.h"
#include "modulesim/FrameText.h"
#include "modulesim/PortSymlink.h"
#include "modulesim/PtyPort.h"
#include "modulesim/ReplayFile.h"
#include "modulesim/TrafficSchedule.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace modulesim {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Each read in the reader thread waits at most this long, so that thread notices the stop flag
// within about 50 ms.
constexpr int READ_POLL_MS = 50;
constexpr auto IDLE_PAUSE = 20ms;             // longest sleep of the sending thread
constexpr auto PARTIAL_FRAME_TIMEOUT = 500ms; // silence that ends an incomplete PC frame

// Accepts a probability in the closed range 0 to 1; NaN and the infinities fail the isfinite test,
// so 0.5 passes while 1.2 and NaN do not.
bool validRate(double r) {
    return std::isfinite(r) && r >= 0.0 && r <= 1.0;
}

// Returns an empty string when the options are usable, otherwise the first problem found, which
// start passes on as its error. For example, rates of 0.6 and 0.5 each pass the range check but
// are rejected because together they make 1.1.
std::string validate(const SimulatorOptions& opt) {
    if (!validRate(opt.checksumErrorRate) || !validRate(opt.framingErrorRate))
        return "error rates must lie between 0 and 1";
    if (opt.checksumErrorRate + opt.framingErrorRate > 1.0)
        return "checksum and framing error rates together exceed 1";
    for (const SenderConfig& s : opt.senders) {
        // A period of 100 ms with a jitter of 150 ms is rejected; a jitter equal to the period is
        // allowed.
        if (s.periodMs < 0 || s.jitterMs < 0 || s.jitterMs > s.periodMs)
            return std::string("sender ") + senderKindName(s.kind) +
                   ": period and jitter must not be negative, jitter at most the period";
    }
    // Replay mode and the replay file go together in both directions: replay needs a file and no
    // senders, and every other mode must leave the file empty.
    if (opt.mode == ModuleMode::Replay) {
        if (opt.replayFile.empty())
            return "replay mode needs a replay file";
        if (!opt.senders.empty())
            return "replay mode plays its file only; it takes no virtual senders";
    } else if (!opt.replayFile.empty()) {
        return "a replay file is played in replay mode only";
    }
    // Every PtyPort::write gets this time-out; a value of zero or less would report TimedOut
    // before the first poll.
    if (opt.writeTimeout.count() <= 0)
        return "the write time-out must be positive";
    return {};
}

} // namespace

// State shared by the reader thread, the sender thread and caller threads. opt is declared first,
// so members initialise in declaration order and opt is filled before records and both responders
// read from it.
struct ModuleSimulator::Impl {
    explicit Impl(SimulatorOptions o)
        : opt(std::move(o)), records(opt.recordHistory),
          responder(ModuleState{opt.baseId, 1, false, 0, opt.softwareVersion}),
          sensorResponder(opt.sensorModule) {}

    SimulatorOptions opt;
    PtyPort pty;
    SimulatorRecords records;
    PortSymlink symlink;
    // Set in start; log stamps every line with the seconds elapsed since this moment.
    Clock::time_point startTime{};

    std::mutex lifecycleMutex; // start and stop
    bool started = false;
    // True from a successful start until stop; the direct send methods refuse to write while it is
    // false.
    std::atomic<bool> running{false};
    // Only ever goes from false to true. stop sets it under sleepMutex, so a thread in sleepUntil
    // cannot miss it between checking the predicate and starting to wait.
    std::atomic<bool> stopFlag{false};
    std::thread reader;
    std::thread sender;
    // Filled in start before the threads are created; after that, only senderLoop touches it.
    std::optional<TrafficSchedule> schedule; // the sending thread's

    std::mutex sleepMutex; // sleeping threads wake on stop
    std::condition_variable sleepCv;

    mutable std::mutex responderMutex;
    CommandResponder responder;
    SensorModuleResponder sensorResponder; // SensorModule mode, under responderMutex

    std::mutex burstMutex; // one burst at a time, so sequence numbers stay in order

    void log(const std::string& line) const;
    // Sleeps until `until` or stop; false on stop.
    bool sleepUntil(Clock::time_point until);
    // Every write observes stopFlag and the configured time-out; when given, written receives the
    // bytes accepted even if the write broke off.
    PtyPort::WriteResult write(const std::vector<BYTE>& bytes, size_t* written = nullptr) {
        return pty.write(bytes.data(), bytes.size(), stopFlag, opt.writeTimeout, written);
    }

    void readerLoop();
    void handlePcFrame(const std::vector<BYTE>& frame, Clock::time_point at);
    void senderLoop();
    void emit(TrafficSchedule::Frame frame);
};

// ---------------------------------------------------------------------------------------------
// Start and stop

ModuleSimulator::ModuleSimulator(SimulatorOptions options)
    : m_impl(std::make_unique<Impl>(std::move(options))) {}

// Stopping here joins both threads before Impl is destroyed, because the threads capture it by
// reference. When the simulator never started, stop returns at once.
ModuleSimulator::~ModuleSimulator() {
    stop();
}

// Checks in a fixed order: options, replay file, schedule, port, symlink. If the symlink fails,
// the port is closed again. started is never cleared, so a stopped simulator cannot be started a
// second time.
bool ModuleSimulator::start(std::string* error) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.lifecycleMutex);
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (d.started)
        return fail("the simulator has been started already");
    std::string reason = validate(d.opt);
    if (!reason.empty())
        return fail(reason);
    std::vector<ReplayEntry> replay;
    if (d.opt.mode == ModuleMode::Replay && !ReplayFile::load(d.opt.replayFile, replay, &reason))
        return fail(reason);
    d.schedule.emplace(d.opt, std::move(replay));
    if (!d.pty.open(&reason))
        return fail(reason);
    if (!d.opt.symlinkPath.empty() &&
        !d.symlink.create(d.opt.symlinkPath, d.pty.portPath(), reason)) {
        d.pty.close();
        return fail(reason);
    }
    d.started = true;
    d.running = true;
    // Set before the threads exist, so their first log lines already count from this moment.
    d.startTime = Clock::now();
    d.reader = std::thread([&d] { d.readerLoop(); });
    d.sender = std::thread([&d] { d.senderLoop(); });
    return true;
}

void ModuleSimulator::stop() {
    Impl& d = *m_impl;
    std::lock_guard lock(d.lifecycleMutex);
    // exchange lets only the first stop after a start go on; any later call, including the one
    // from the destructor, returns here.
    if (!d.running.exchange(false))
        return;
    {
        std::lock_guard sleepLock(d.sleepMutex);
        d.stopFlag = true;
    }
    // Wakes the sender thread and any emitBurst caller that is sleeping in sleepUntil.
    d.sleepCv.notify_all();
    d.records.stopWaiting();
    if (d.reader.joinable())
        d.reader.join();
    if (d.sender.joinable())
        d.sender.join();
    // The link is removed and the port closed only after both threads have been joined, so neither
    // thread sees the port vanish while it is running.
    d.symlink.remove();
    d.pty.close(); // waits for direct writes in progress; they see the stop flag
    d.log("stopped");
}

const std::string& ModuleSimulator::portPath() const {
    return m_impl->pty.portPath();
}

const SimulatorOptions& ModuleSimulator::options() const {
    return m_impl->opt;
}

// ---------------------------------------------------------------------------------------------
// Helpers

void ModuleSimulator::Impl::log(const std::string& line) const {
    // Without a sink, no time stamp is formatted.
    if (!opt.logSink)
        return;
    const double seconds = std::chrono::duration<double>(Clock::now() - startTime).count();
    char stamp[32];
    // 12.5 seconds becomes "[   12.500] ", padded to a fixed width so the log lines stay aligned.
    std::snprintf(stamp, sizeof stamp, "[%9.3f] ", seconds);
    opt.logSink(stamp + line);
}

// The predicate covers spurious wake-ups and a stop that came before the wait began. The result
// tells the caller whether it may go on (true) or must quit (false).
bool ModuleSimulator::Impl::sleepUntil(Clock::time_point until) {
    std::unique_lock lock(sleepMutex);
    sleepCv.wait_until(lock, until, [this] { return stopFlag.load(); });
    return !stopFlag.load();
}

// ---------------------------------------------------------------------------------------------
// Frames from the PC

void ModuleSimulator::Impl::readerLoop() {
    // The parser keeps partial frames between reads. lastByte times the silence, and checksumSeen
    // remembers the last checksum count that was logged.
    FrameParser parser;
    std::vector<BYTE> bytes;
    std::vector<std::vector<BYTE>> frames;
    auto lastByte = Clock::now();
    std::uint64_t checksumSeen = 0;

    // Throws away the bytes of a frame that was started but never completed, logging how many
    // there were.
    auto dropPartial = [&] {
        if (parser.pendingBytes() == 0)
            return;
        log("in  incomplete frame dropped (" + std::to_string(parser.pendingBytes()) + " bytes)");
        parser.discardPending();
    };
    // Counters before the frames, so that whoever waits for a frame sees what was skipped.
    auto publishParserCounts = [&] {
        records.setParserCounts(parser.discardedBytes(), parser.checksumErrors());
        if (parser.checksumErrors() != checksumSeen)
            log("in  frame with a wrong checksum skipped");
        // At most one log line per pass, even when that pass found several bad checksums.
        checksumSeen = parser.checksumErrors();
    };

    while (!stopFlag) {
        bytes.clear();
        const PtyPort::ReadResult r = pty.read(bytes, READ_POLL_MS);
        const auto now = Clock::now();
        // Only complete frames come out of feed; the bytes of an unfinished frame stay in the
        // parser for the next read.
        if (r == PtyPort::ReadResult::Data) {
            lastByte = now;
            frames.clear();
            parser.feed(bytes.data(), bytes.size(), frames);
            publishParserCounts();
            for (const auto& frame : frames)
                handlePcFrame(frame, now);
            continue;
        }
        if (r == PtyPort::ReadResult::Idle) {
            // For example, three bytes of a frame followed by 600 ms of silence are dropped, so
            // the next byte starts a fresh frame.
            if (now - lastByte > PARTIAL_FRAME_TIMEOUT)
                dropPartial();
        } else {
            dropPartial();
            if (r == PtyPort::ReadResult::Failed)
                log("error: reading the port failed");
            sleepUntil(now + IDLE_PAUSE);
        }
        publishParserCounts();
    }
}

void ModuleSimulator::Impl::handlePcFrame(const std::vector<BYTE>& frame, Clock::time_point at) {
    // The frame is recorded before any answer is written, so a caller waiting for received frames
    // sees it even if the answer fails.
    records.addReceived({frame, at});
    log("in  " + describeFrame(frame));

    // The subtelegram-reporting receiver cannot transmit and answers no commands.
    if (opt.mode == ModuleMode::ReceiverWithSubtelegrams)
        return;
    std::vector<std::vector<BYTE>> replies;
    {
        // The lock covers only working out the answers, not the writes, so moduleState and
        // sensorModuleState are not held up by a slow port.
        std::lock_guard lock(responderMutex);
        // The sensor responder may give several replies or none; the command responder gives at
        // most one.
        if (opt.mode == ModuleMode::SensorModule) {
            replies = sensorResponder.answer(frame);
        } else if (std::optional<std::vector<BYTE>> reply = responder.answer(frame)) {
            replies.push_back(std::move(*reply));
        }
    }
    // Replies go out in order. The first write that fails abandons the rest, and a stop is not
    // logged.
    for (const std::vector<BYTE>& reply : replies) {
        const PtyPort::WriteResult r = write(reply);
        if (r == PtyPort::WriteResult::Written) {
            records.countAnswer();
            log("out " + describeFrame(reply));
        } else {
            if (r != PtyPort::WriteResult::Stopped)
                log(std::string("answer not sent: ") + PtyPort::resultName(r));
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Spontaneous frames

void ModuleSimulator::Impl::emit(TrafficSchedule::Frame frame) {
    size_t written = 0;
    const PtyPort::WriteResult r = write(frame.bytes, &written);
    // Any result other than Written replaces the planned fault with Interrupted.
    if (r != PtyPort::WriteResult::Written)
        frame.fault = FrameFault::Interrupted;
    if (written > 0) {
        // What went onto the line is reported, even when the write broke off.
        frame.bytes.resize(written);
        std::string line = "out " + describeFrame(frame.bytes);
        if (frame.fault != FrameFault::None)
            line += std::string("  [") + faultName(frame.fault) + "]";
        records.addEmitted({std::move(frame.bytes), Clock::now(), frame.fault, frame.senderId});
        log(line);
    }
    // A stop is not counted as a frame that was not sent; every other failure is.
    if (r != PtyPort::WriteResult::Written && r != PtyPort::WriteResult::Stopped) {
        records.countNotSent();
        log(std::string("frame not sent: ") + PtyPort::resultName(r));
    }
}

// A small state machine: first wait for a peer, then wait out connectSettle, then send frames as
// the schedule comes due. holdUntil adds a pause after a framing error.
void ModuleSimulator::Impl::senderLoop() {
    TrafficSchedule& traffic = *schedule;
    bool connected = false;
    bool ready = false;
    Clock::time_point connectedSince{};
    Clock::time_point holdUntil{};

    while (!stopFlag) {
        auto now = Clock::now();
        // The connection state is polled each time round the loop, which is at least every 20 ms.
        if (pty.peerConnected() != connected) {
            connected = !connected;
            connectedSince = now;
            log(connected ? "port opened by a program" : "port closed by the program");
            if (!connected) {
                // Bytes written to the PC but not yet read are flushed, so the next program to
                // open the port does not start with frames meant for the last one.
                pty.discardUnread();
                ready = false;
                records.setPeerReady(false);
            }
        }
        if (!connected) {
            sleepUntil(now + IDLE_PAUSE);
            continue;
        }
        if (!ready) {
            // With a connectSettle of 200 ms, the first frame goes out no earlier than 200 ms
            // after the connection was seen; until then the loop checks again every 20 ms or
            // sooner.
            const auto settled = connectedSince + opt.connectSettle;
            if (now < settled) {
                sleepUntil(std::min(settled, now + IDLE_PAUSE));
                continue;
            }
            // Every connection sees the devices from their start (teach-in first).
            ready = true;
            traffic.restart(now);
            records.setReplayFinished(false);
            records.setPeerReady(true);
        }
        // A frame is due at whichever comes later: the schedule's time or the end of the pause
        // after a framing error.
        const auto due = std::max(traffic.nextDue(), holdUntil);
        if (due > now) {
            // Short naps, so that a closed port is noticed in time.
            sleepUntil(std::min(due, now + IDLE_PAUSE));
            continue;
        }

        TrafficSchedule::Frame frame = traffic.take();
        const bool framingError = frame.fault == FrameFault::FramingError;
        emit(std::move(frame));
        now = Clock::now();
        // The schedule is told the time after the write finished, so its next gap counts from the
        // end of this frame.
        traffic.sent(now);
        // After a framing error, nothing is sent until framingErrorGap has passed since the broken
        // frame.
        if (framingError)
            holdUntil = now + opt.framingErrorGap;
        // The replay is reported once per connection, because each new connection clears the flag
        // again in the ready step.
        if (traffic.replayFinished() && !records.replayFinished()) {
            records.setReplayFinished(true);
            log("replay finished");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Direct control and inspection

bool ModuleSimulator::sendRaw(const std::vector<BYTE>& bytes) {
    Impl& d = *m_impl;
    // Writes at once without pacing and can run alongside both threads; PtyPort's write lock keeps
    // frames from interleaving.
    if (!d.running)
        return false;
    const PtyPort::WriteResult r = d.write(bytes);
    if (r != PtyPort::WriteResult::Written) {
        d.log(std::string("direct bytes not sent: ") + PtyPort::resultName(r));
        return false;
    }
    d.log("out " + describeFrame(bytes));
    return true;
}

bool ModuleSimulator::sendTelegram(const TelegramStructure::BasicTelegram& t) {
    // An air telegram is always 14 bytes. Any other kind takes m_length + 3 bytes, capped at
    // SERIAL_TELEGRAM_SIZE; for example, an m_length of 10 gives 13 bytes.
    const size_t size =
        t.m_kind == TelegramStructure::KIND_AIR
            ? size_t{14}
            : std::min<size_t>(size_t{t.m_length} + 3, TelegramStructure::SERIAL_TELEGRAM_SIZE);
    return sendRaw({t.m_serialTelegram, t.m_serialTelegram + size});
}

void ModuleSimulator::emitBurst(size_t count, double perSecond) {
    Impl& d = *m_impl;
    if (!d.running || count == 0)
        return;
    std::lock_guard burstLock(d.burstMutex);
    const bool subtelegrams = d.opt.mode == ModuleMode::ReceiverWithSubtelegrams;
    const auto start = Clock::now();
    size_t sent = 0;
    PtyPort::WriteResult r = PtyPort::WriteResult::Written;
    // Unpaced, frames go out in blocks: one write per frame would measure the pseudo-
    // terminal's per-write cost rather than how fast the receiver takes a full line.
    const size_t framesPerWrite = perSecond > 0 ? 1 : 64;
    std::vector<BYTE> block;
    while (sent < count && !d.stopFlag) {
        if (perSecond > 0) {
            // Paced at 100 frames a second, frame 5 is due 50 ms after the start. Sleeping until a
            // fixed offset from the start keeps slow writes from adding up into drift.
            const std::chrono::duration<double> offset(static_cast<double>(sent) / perSecond);
            if (!d.sleepUntil(start + std::chrono::duration_cast<Clock::duration>(offset)))
                break;
        }
        block.clear();
        // Unpaced, 150 frames go out as blocks of 64, 64 and 22.
        const size_t inBlock = std::min(framesPerWrite, count - sent);
        // The sequence number is the count of send times recorded so far.
        const DWORD firstSequence = d.records.nextBurstSequence();
        for (size_t i = 0; i < inBlock; ++i) {
            const RadioTelegram t{TelegramStructure::ORG_4BS, static_cast<DWORD>(firstSequence + i),
                                  d.opt.burstSenderId, 0};
            const std::vector<BYTE> frame = buildRadioFrame(t, subtelegrams, 1);
            block.insert(block.end(), frame.begin(), frame.end());
        }
        r = d.write(block);
        // A failed write ends the burst. Frames of that block are neither timed nor counted, even
        // if part of it went out.
        if (r != PtyPort::WriteResult::Written)
            break;
        const auto at = Clock::now();
        // Every frame in a block gets the same time stamp, taken after the whole block was
        // written.
        for (size_t i = 0; i < inBlock; ++i)
            d.records.addBurstTime(at);
        sent += inBlock;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    char text[160];
    std::snprintf(text, sizeof text, "burst: %zu of %zu frames sent in %.1f ms", sent, count, ms);
    std::string line = text;
    if (r != PtyPort::WriteResult::Written)
        line += std::string(" (") + PtyPort::resultName(r) + ")";
    d.log(line);
}

std::vector<std::chrono::steady_clock::time_point> ModuleSimulator::sendTimes() const {
    return m_impl->records.burstTimes();
}

void ModuleSimulator::clearSendTimes() {
    // Takes burstMutex so the times are not cleared in the middle of a burst, which would break
    // the numbering taken from their count.
    std::lock_guard burstLock(m_impl->burstMutex);
    m_impl->records.clearBurstTimes();
}

std::vector<RecordedFrame> ModuleSimulator::receivedFrames() const {
    return m_impl->records.received();
}

bool ModuleSimulator::waitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    return m_impl->records.waitForReceived(count, timeout);
}

void ModuleSimulator::clearReceivedFrames() {
    m_impl->records.clearReceived();
}

std::vector<EmittedFrame> ModuleSimulator::emittedFrames() const {
    return m_impl->records.emitted();
}

bool ModuleSimulator::waitForEmitted(size_t count, std::chrono::milliseconds timeout) const {
    return m_impl->records.waitForEmitted(count, timeout);
}

ModuleState ModuleSimulator::moduleState() const {
    std::lock_guard lock(m_impl->responderMutex);
    return m_impl->responder.state();
}

SensorModuleState ModuleSimulator::sensorModuleState() const {
    std::lock_guard lock(m_impl->responderMutex);
    return m_impl->sensorResponder.state();
}

SimulatorStats ModuleSimulator::stats() const {
    return m_impl->records.stats();
}

bool ModuleSimulator::peerConnected() const {
    // Reports false after stop even before the port is closed, because running is cleared first.
    return m_impl->running && m_impl->pty.peerConnected();
}

bool ModuleSimulator::waitForPeer(std::chrono::milliseconds timeout) const {
    return m_impl->records.waitForPeerReady(timeout);
}

bool ModuleSimulator::waitForPeerGone(std::chrono::milliseconds timeout) const {
    return m_impl->records.waitForPeerNotReady(timeout);
}

bool ModuleSimulator::replayFinished() const {
    return m_impl->records.replayFinished();
}

} // namespace modulesim
