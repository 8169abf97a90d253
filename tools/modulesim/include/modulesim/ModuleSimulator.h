#pragma once
// The module simulator: plays the radio module on a pseudo-terminal, so that the PC program
// can be run, shown and tested without hardware. The PC program opens portPath() as its
// serial port; the simulator answers its module commands, records every frame it writes
// and sends radio telegrams of virtual senders (or of a replay file).
//
// Threads: start() runs two threads of its own, one reading the PC's frames and answering
// them, one sending the spontaneous telegrams. Every public member may be called from any
// thread; the bytes of one frame never mix with another's on the line. No call blocks
// longer than its time-out (writes: SimulatorOptions::writeTimeout), and stop() returns
// within a fraction of a second even when nobody reads the port.

#include "modulesim/CommandResponder.h"
#include "modulesim/SimulatorOptions.h"
#include "modulesim/SimulatorRecords.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace modulesim {

class ModuleSimulator {
public:
    explicit ModuleSimulator(SimulatorOptions options);
    ~ModuleSimulator(); // stops
    ModuleSimulator(const ModuleSimulator&) = delete;
    ModuleSimulator& operator=(const ModuleSimulator&) = delete;

    // Checks the options, loads the replay file, creates the pty (raw, no echo) and the
    // symlink, starts the threads. False with a reason in `error` (may be null). A
    // simulator starts once; create a new one to start again.
    bool start(std::string* error);
    // Ends the threads, closes the pty (the PC sees the line hang up) and removes the
    // symlink. Idempotent.
    void stop();
    // Slave path to open as the serial port; empty before start().
    const std::string& portPath() const;

    // Direct control for tests and benchmarks (thread-safe). The bytes go out only while a
    // program has the port open: false when nobody does, when the simulator is not running,
    // or when the port took no byte within the write time-out.
    bool sendRaw(const std::vector<BYTE>& bytes);
    // The telegram's frame bytes as they stand: m_length + 3 bytes, 14 for kind 7. The
    // header is not changed: a frame built with encapsulateTRT goes out as kind 3.
    bool sendTelegram(const TelegramStructure::BasicTelegram& t);
    // Every frame the PC sent (TRT, TCT, kind 7, ...) with a right checksum, oldest first.
    std::vector<RecordedFrame> receivedFrames() const;
    // True once receivedFrames() holds at least `count` frames.
    bool waitForFrames(size_t count, std::chrono::milliseconds timeout) const;
    void clearReceivedFrames();

    // Emits `count` radio frames as fast as the pty takes them (optionally paced at
    // `perSecond`), each carrying a sequence number in its data bytes; records the
    // steady_clock send time of each frame (sendTimes()) for latency measurements; unpaced,
    // frames go out in blocks of 64 per write and share the block's send time.
    // The frames are 4BS telegrams (ORG 7, status 0) of options().burstSenderId whose 32
    // data bits are the sequence number; sequence n is sendTimes()[n], counting on across
    // bursts. Blocks until the frames are written; ends early on stop(), when the PC closes
    // the port or does not read for the write time-out. In subtelegram mode the frames have
    // 15 bytes with subtelegram count 1. No error injection.
    void emitBurst(size_t count, double perSecond = 0);
    // Time of each burst frame after its last byte was handed to the pty.
    std::vector<std::chrono::steady_clock::time_point> sendTimes() const;
    // Forgets the send times; the next burst starts again at sequence number 0.
    void clearSendTimes();

    // Further inspection.
    std::vector<EmittedFrame> emittedFrames() const;
    bool waitForEmitted(size_t count, std::chrono::milliseconds timeout) const;
    ModuleState moduleState() const;
    // SensorModule mode: the thresholds, codes and version a read would answer now.
    SensorModuleState sensorModuleState() const;
    SimulatorStats stats() const;
    // True while some program has the port open.
    bool peerConnected() const;
    // True once a program has had the port open for options().connectSettle, the moment
    // spontaneous telegrams begin.
    bool waitForPeer(std::chrono::milliseconds timeout) const;
    // True once the simulator itself has noticed that no program has the port open any
    // more (or none has had it open since the start): from then on the next program to open
    // it is a new peer, whose first bytes the simulator no longer throws away as the last
    // one's leftovers. Unlike peerConnected, which looks at the port only, this follows
    // what the simulator has acted on; for tests that hand the port from one program to the
    // next.
    bool waitForPeerGone(std::chrono::milliseconds timeout) const;
    // Replay mode: the last line of a non-looping replay has been sent.
    bool replayFinished() const;
    const SimulatorOptions& options() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace modulesim
