#include "modulesim/ModuleSimulator.h"

#include "modulesim/FrameBuilder.h"
#include "modulesim/FrameParser.h"
#include "modulesim/FrameText.h"
#include "modulesim/PtyPort.h"
#include "modulesim/ReplayFile.h"
#include "modulesim/VirtualSender.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace modulesim {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int READ_POLL_MS = 50;
constexpr auto IDLE_PAUSE = 20ms;             // longest sleep of the sending thread
constexpr auto PARTIAL_FRAME_TIMEOUT = 500ms; // silence that ends an incomplete PC frame
constexpr auto CATCH_UP_LIMIT = 1s;           // a schedule further behind starts afresh
constexpr auto SENDER_STAGGER = 100ms;        // first telegrams of the senders spread out
constexpr int MAX_SUBTELEGRAMS = 3;

bool validRate(double r) {
    return std::isfinite(r) && r >= 0.0 && r <= 1.0;
}

} // namespace

const char* modeName(ModuleMode mode) {
    switch (mode) {
    case ModuleMode::Transceiver:
        return "transceiver";
    case ModuleMode::ReceiverWithSubtelegrams:
        return "receiver with subtelegrams";
    case ModuleMode::Replay:
        return "replay";
    }
    return "?";
}

const char* senderKindName(SenderKind kind) {
    switch (kind) {
    case SenderKind::Pushbutton:
        return "pushbutton";
    case SenderKind::Temperature:
        return "temperature";
    case SenderKind::Contact:
        return "contact";
    case SenderKind::WindowHandle:
        return "windowhandle";
    case SenderKind::Repeated:
        return "repeated";
    }
    return "?";
}

struct ModuleSimulator::Impl {
    explicit Impl(SimulatorOptions o)
        : opt(std::move(o)), injector(opt.checksumErrorRate, opt.framingErrorRate),
          responder(ModuleState{opt.baseId, 1, false, 0, opt.softwareVersion}), rng(opt.seed) {}

    SimulatorOptions opt;
    PtyPort pty;
    ErrorInjector injector;
    std::string symlinkMade;
    Clock::time_point startTime{};

    std::mutex lifecycleMutex; // start and stop
    bool started = false;
    std::atomic<bool> running{false};
    std::atomic<bool> stopFlag{false};
    std::thread reader;
    std::thread sender;

    // Sleeping threads wake on stop.
    std::mutex sleepMutex;
    std::condition_variable sleepCv;

    // Records, counters and the peer state; waiters use recordCv.
    mutable std::mutex recordMutex;
    mutable std::condition_variable recordCv;
    std::vector<RecordedFrame> received;
    std::vector<EmittedFrame> emitted;
    std::vector<Clock::time_point> burstTimes;
    SimulatorStats stats;
    bool peerReady = false;
    bool replayDone = false;

    mutable std::mutex responderMutex;
    CommandResponder responder;

    std::mutex burstMutex; // one burst at a time, so sequence numbers stay in order

    // Used by the sending thread only.
    std::mt19937 rng;
    std::vector<VirtualSender> senders;
    std::vector<ReplayEntry> replay;

    bool validate(std::string& error) const;
    bool makeSymlink(std::string& error);
    void removeSymlink();

    void log(const std::string& line) const;
    // Sleeps until `until` or stop; false on stop.
    bool sleepUntil(Clock::time_point until);
    PtyPort::WriteResult write(const std::vector<BYTE>& bytes, size_t* written = nullptr) {
        return pty.write(bytes.data(), bytes.size(), stopFlag, opt.writeTimeout, written);
    }

    void readerLoop();
    void handlePcFrame(const std::vector<BYTE>& frame, Clock::time_point at);
    void senderLoop();
    void emit(std::vector<BYTE> frame, FrameFault fault, DWORD senderId);
    void setPeerReady(bool ready);
};

// ---------------------------------------------------------------------------------------------
// Start and stop

bool ModuleSimulator::Impl::validate(std::string& error) const {
    if (!validRate(opt.checksumErrorRate) || !validRate(opt.framingErrorRate)) {
        error = "error rates must lie between 0 and 1";
        return false;
    }
    if (opt.checksumErrorRate + opt.framingErrorRate > 1.0) {
        error = "checksum and framing error rates together exceed 1";
        return false;
    }
    for (const SenderConfig& s : opt.senders) {
        if (s.periodMs < 0 || s.jitterMs < 0 || s.jitterMs > s.periodMs) {
            error = std::string("sender ") + senderKindName(s.kind) +
                    ": period and jitter must not be negative, jitter at most the period";
            return false;
        }
    }
    if (opt.mode == ModuleMode::Replay) {
        if (opt.replayFile.empty()) {
            error = "replay mode needs a replay file";
            return false;
        }
        if (!opt.senders.empty()) {
            error = "replay mode plays its file only; it takes no virtual senders";
            return false;
        }
    } else if (!opt.replayFile.empty()) {
        error = "a replay file is played in replay mode only";
        return false;
    }
    if (opt.writeTimeout.count() <= 0) {
        error = "the write time-out must be positive";
        return false;
    }
    return true;
}

bool ModuleSimulator::Impl::makeSymlink(std::string& error) {
    const std::string& link = opt.symlinkPath;
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        // A link left by an earlier run is replaced; anything else is not ours to remove.
        if (!S_ISLNK(st.st_mode)) {
            error = link + " exists and is not a symbolic link";
            return false;
        }
        if (::unlink(link.c_str()) != 0) {
            error = "cannot replace " + link + ": " + std::strerror(errno);
            return false;
        }
    }
    if (::symlink(pty.portPath().c_str(), link.c_str()) != 0) {
        error = "cannot create symbolic link " + link + ": " + std::strerror(errno);
        return false;
    }
    symlinkMade = link;
    return true;
}

void ModuleSimulator::Impl::removeSymlink() {
    if (symlinkMade.empty())
        return;
    // Only while it still points at this simulator's port: another run may have taken it.
    char target[PATH_MAX] = {};
    const ssize_t n = ::readlink(symlinkMade.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == pty.portPath())
        ::unlink(symlinkMade.c_str());
    symlinkMade.clear();
}

ModuleSimulator::ModuleSimulator(SimulatorOptions options)
    : m_impl(std::make_unique<Impl>(std::move(options))) {}

ModuleSimulator::~ModuleSimulator() {
    stop();
}

bool ModuleSimulator::start(std::string* error) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.lifecycleMutex);
    std::string reason;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (d.started)
        return fail("the simulator has been started already");
    if (!d.validate(reason))
        return fail(reason);
    if (d.opt.mode == ModuleMode::Replay && !ReplayFile::load(d.opt.replayFile, d.replay, &reason))
        return fail(reason);
    for (const SenderConfig& s : d.opt.senders)
        d.senders.emplace_back(s);
    if (!d.pty.open(&reason))
        return fail(reason);
    if (!d.opt.symlinkPath.empty() && !d.makeSymlink(reason)) {
        d.pty.close();
        return fail(reason);
    }
    d.started = true;
    d.running = true;
    d.startTime = Clock::now();
    d.reader = std::thread([&d] { d.readerLoop(); });
    d.sender = std::thread([&d] { d.senderLoop(); });
    return true;
}

void ModuleSimulator::stop() {
    Impl& d = *m_impl;
    std::lock_guard lock(d.lifecycleMutex);
    if (!d.running.exchange(false))
        return;
    {
        std::lock_guard sleepLock(d.sleepMutex);
        d.stopFlag = true;
    }
    d.sleepCv.notify_all();
    {
        std::lock_guard recordLock(d.recordMutex);
        d.peerReady = false;
    }
    d.recordCv.notify_all();
    if (d.reader.joinable())
        d.reader.join();
    if (d.sender.joinable())
        d.sender.join();
    d.removeSymlink();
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
    if (!opt.logSink)
        return;
    const double seconds = std::chrono::duration<double>(Clock::now() - startTime).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%9.3f] ", seconds);
    opt.logSink(stamp + line);
}

bool ModuleSimulator::Impl::sleepUntil(Clock::time_point until) {
    std::unique_lock lock(sleepMutex);
    sleepCv.wait_until(lock, until, [this] { return stopFlag.load(); });
    return !stopFlag.load();
}

void ModuleSimulator::Impl::setPeerReady(bool ready) {
    {
        std::lock_guard lock(recordMutex);
        peerReady = ready;
    }
    recordCv.notify_all();
}

// ---------------------------------------------------------------------------------------------
// Frames from the PC

void ModuleSimulator::Impl::readerLoop() {
    FrameParser parser;
    std::vector<BYTE> bytes;
    std::vector<std::vector<BYTE>> frames;
    auto lastByte = Clock::now();
    std::uint64_t discardedSeen = 0;
    std::uint64_t checksumSeen = 0;

    auto dropPartial = [&] {
        if (parser.pendingBytes() == 0)
            return;
        log("in  incomplete frame dropped (" + std::to_string(parser.pendingBytes()) + " bytes)");
        parser.discardPending();
    };

    // Counters first, so that whoever waits for the frames also sees what was skipped.
    auto publishParserCounts = [&] {
        if (parser.discardedBytes() == discardedSeen && parser.checksumErrors() == checksumSeen)
            return;
        const bool newChecksumError = parser.checksumErrors() != checksumSeen;
        discardedSeen = parser.discardedBytes();
        checksumSeen = parser.checksumErrors();
        {
            std::lock_guard lock(recordMutex);
            stats.bytesDiscarded = discardedSeen;
            stats.checksumErrorsReceived = checksumSeen;
        }
        if (newChecksumError)
            log("in  frame with a wrong checksum skipped");
    };

    while (!stopFlag) {
        bytes.clear();
        const PtyPort::ReadResult r = pty.read(bytes, READ_POLL_MS);
        const auto now = Clock::now();
        if (r == PtyPort::ReadResult::Data) {
            lastByte = now;
            frames.clear();
            parser.feed(bytes.data(), bytes.size(), frames);
            publishParserCounts();
            for (const auto& frame : frames)
                handlePcFrame(frame, now);
        } else if (r == PtyPort::ReadResult::Idle) {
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
    {
        std::lock_guard lock(recordMutex);
        ++stats.framesReceived;
        if (opt.recordHistory)
            received.push_back({frame, at});
    }
    recordCv.notify_all();
    log("in  " + describeFrame(frame));

    // The subtelegram-reporting receiver cannot transmit and answers no commands.
    if (opt.mode == ModuleMode::ReceiverWithSubtelegrams)
        return;
    std::optional<std::vector<BYTE>> reply;
    {
        std::lock_guard lock(responderMutex);
        reply = responder.answer(frame);
    }
    if (!reply)
        return;
    const PtyPort::WriteResult r = write(*reply);
    if (r == PtyPort::WriteResult::Written) {
        {
            std::lock_guard lock(recordMutex);
            ++stats.answersSent;
        }
        log("out " + describeFrame(*reply));
    } else if (r != PtyPort::WriteResult::Stopped) {
        log(std::string("answer not sent: ") + PtyPort::resultName(r));
    }
}

// ---------------------------------------------------------------------------------------------
// Spontaneous frames

void ModuleSimulator::Impl::emit(std::vector<BYTE> frame, FrameFault fault, DWORD senderId) {
    size_t written = 0;
    const PtyPort::WriteResult r = write(frame, &written);
    const bool complete = r == PtyPort::WriteResult::Written;
    if (!complete)
        fault = FrameFault::Interrupted;
    if (written > 0) {
        frame.resize(written);
        {
            std::lock_guard lock(recordMutex);
            ++stats.framesEmitted;
            if (fault == FrameFault::ChecksumError)
                ++stats.checksumErrorsInjected;
            if (fault == FrameFault::FramingError)
                ++stats.framingErrorsInjected;
            if (opt.recordHistory)
                emitted.push_back({frame, Clock::now(), fault, senderId});
        }
        recordCv.notify_all();
        std::string line = "out " + describeFrame(frame);
        if (fault != FrameFault::None)
            line += std::string("  [") + faultName(fault) + "]";
        log(line);
    }
    if (!complete && r != PtyPort::WriteResult::Stopped) {
        {
            std::lock_guard lock(recordMutex);
            ++stats.framesNotSent;
        }
        log(std::string("frame not sent: ") + PtyPort::resultName(r));
    }
}

void ModuleSimulator::Impl::senderLoop() {
    const bool subtelegrams = opt.mode == ModuleMode::ReceiverWithSubtelegrams;
    const bool replaying = opt.mode == ModuleMode::Replay;
    std::vector<Clock::time_point> due(senders.size());
    size_t replayIndex = 0;
    Clock::time_point replayDue{};
    bool replayEnded = false;
    bool connected = false;
    bool ready = false;
    Clock::time_point connectedSince{};
    Clock::time_point holdUntil{};

    auto nextDue = [](Clock::time_point scheduled, std::chrono::milliseconds pause,
                      Clock::time_point now) {
        const auto next = scheduled + pause;
        return next < now - CATCH_UP_LIMIT ? now : next;
    };

    while (!stopFlag) {
        auto now = Clock::now();
        const bool isConnected = pty.peerConnected();
        if (isConnected != connected) {
            connected = isConnected;
            connectedSince = now;
            log(connected ? "port opened by a program" : "port closed by the program");
            if (!connected) {
                pty.discardUnread();
                if (ready) {
                    ready = false;
                    setPeerReady(false);
                }
            }
        }
        if (!connected) {
            sleepUntil(now + IDLE_PAUSE);
            continue;
        }
        if (!ready) {
            const auto settled = connectedSince + opt.connectSettle;
            if (now < settled) {
                sleepUntil(std::min(settled, now + IDLE_PAUSE));
                continue;
            }
            // Every connection sees the devices from their start (teach-in first).
            ready = true;
            for (size_t i = 0; i < senders.size(); ++i) {
                senders[i].restart();
                due[i] = now + SENDER_STAGGER * static_cast<int>(i);
            }
            replayIndex = 0;
            replayEnded = false;
            if (replaying)
                replayDue = now + replay.front().delay;
            {
                std::lock_guard lock(recordMutex);
                replayDone = false;
            }
            setPeerReady(true);
        }
        if (now < holdUntil) {
            sleepUntil(std::min(holdUntil, now + IDLE_PAUSE));
            continue;
        }

        // The earliest due sender or replay line; index senders.size() stands for replay.
        size_t pick = SIZE_MAX;
        Clock::time_point earliest = Clock::time_point::max();
        for (size_t i = 0; i < senders.size(); ++i) {
            if (due[i] < earliest) {
                earliest = due[i];
                pick = i;
            }
        }
        if (replaying && !replayEnded && replayDue < earliest) {
            earliest = replayDue;
            pick = senders.size();
        }
        if (pick == SIZE_MAX || earliest > now) {
            sleepUntil(std::min(earliest, now + IDLE_PAUSE));
            continue;
        }

        if (pick < senders.size()) {
            std::chrono::milliseconds pause{0};
            const RadioTelegram t = senders[pick].next(rng, pause);
            const auto count = static_cast<BYTE>(
                subtelegrams ? std::uniform_int_distribution<int>(1, MAX_SUBTELEGRAMS)(rng) : 1);
            std::vector<BYTE> frame = buildRadioFrame(t, subtelegrams, count);
            const FrameFault fault = injector.apply(frame, rng);
            emit(std::move(frame), fault, t.id);
            now = Clock::now();
            due[pick] = nextDue(due[pick], pause, now);
            if (fault == FrameFault::FramingError)
                holdUntil = now + opt.framingErrorGap;
        } else {
            emit(replay[replayIndex].bytes, FrameFault::None, 0);
            now = Clock::now();
            if (++replayIndex == replay.size()) {
                if (opt.replayLoop) {
                    replayIndex = 0;
                } else {
                    replayEnded = true;
                    {
                        std::lock_guard lock(recordMutex);
                        replayDone = true;
                    }
                    recordCv.notify_all();
                    log("replay finished");
                    continue;
                }
            }
            // A line's delay counts from the moment the previous line's bytes went out.
            replayDue = now + replay[replayIndex].delay;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Direct control and inspection

bool ModuleSimulator::sendRaw(const std::vector<BYTE>& bytes) {
    Impl& d = *m_impl;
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
    const size_t size =
        t.m_kind == TelegramStructure::KIND_AIR
            ? size_t{14}
            : std::min<size_t>(size_t{t.m_length} + 3, TelegramStructure::SERIAL_TELEGRAM_SIZE);
    return sendRaw({t.m_serialTelegram, t.m_serialTelegram + size});
}

std::vector<RecordedFrame> ModuleSimulator::receivedFrames() const {
    std::lock_guard lock(m_impl->recordMutex);
    return m_impl->received;
}

bool ModuleSimulator::waitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->recordMutex);
    return m_impl->recordCv.wait_for(lock, timeout,
                                     [&] { return m_impl->received.size() >= count; });
}

void ModuleSimulator::clearReceivedFrames() {
    std::lock_guard lock(m_impl->recordMutex);
    m_impl->received.clear();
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
    for (; sent < count && !d.stopFlag; ++sent) {
        if (perSecond > 0) {
            const auto offset =
                std::chrono::duration<double>(static_cast<double>(sent) / perSecond);
            if (!d.sleepUntil(start + std::chrono::duration_cast<Clock::duration>(offset)))
                break;
        }
        DWORD sequence = 0;
        {
            std::lock_guard lock(d.recordMutex);
            sequence = static_cast<DWORD>(d.burstTimes.size());
        }
        const RadioTelegram t{TelegramStructure::ORG_4BS, sequence, d.opt.burstSenderId, 0};
        r = d.write(buildRadioFrame(t, subtelegrams, 1));
        if (r != PtyPort::WriteResult::Written)
            break;
        const auto at = Clock::now();
        std::lock_guard lock(d.recordMutex);
        d.burstTimes.push_back(at);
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
    std::lock_guard lock(m_impl->recordMutex);
    return m_impl->burstTimes;
}

void ModuleSimulator::clearSendTimes() {
    std::lock_guard burstLock(m_impl->burstMutex);
    std::lock_guard lock(m_impl->recordMutex);
    m_impl->burstTimes.clear();
}

std::vector<EmittedFrame> ModuleSimulator::emittedFrames() const {
    std::lock_guard lock(m_impl->recordMutex);
    return m_impl->emitted;
}

bool ModuleSimulator::waitForEmitted(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->recordMutex);
    return m_impl->recordCv.wait_for(lock, timeout,
                                     [&] { return m_impl->emitted.size() >= count; });
}

ModuleState ModuleSimulator::moduleState() const {
    std::lock_guard lock(m_impl->responderMutex);
    return m_impl->responder.state();
}

SimulatorStats ModuleSimulator::stats() const {
    std::lock_guard lock(m_impl->recordMutex);
    return m_impl->stats;
}

bool ModuleSimulator::peerConnected() const {
    return m_impl->running && m_impl->pty.peerConnected();
}

bool ModuleSimulator::waitForPeer(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->recordMutex);
    m_impl->recordCv.wait_for(lock, timeout,
                              [&] { return m_impl->peerReady || m_impl->stopFlag.load(); });
    return m_impl->peerReady;
}

bool ModuleSimulator::replayFinished() const {
    std::lock_guard lock(m_impl->recordMutex);
    return m_impl->replayDone;
}

} // namespace modulesim
