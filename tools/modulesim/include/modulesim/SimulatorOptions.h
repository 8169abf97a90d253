#pragma once
// Configuration of the module simulator: what kind of module it plays, which virtual
// senders it runs and how often it spoils a frame on purpose.

#include "modulesim/SensorModuleResponder.h"

#include "linkwell/Types.h"

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace modulesim {

enum class ModuleMode {
    Transceiver,              // answers module commands, 14-byte radio frames
    ReceiverWithSubtelegrams, // module type 1: 15-byte radio frames, answers no commands
    Replay,                   // plays a replay file instead of virtual senders, answers commands
    SensorModule,             // the configurable sensor module: its own three commands only
};

enum class SenderKind {
    Pushbutton,   // RPS press, then release
    Temperature,  // 4BS temperature sensor, teach-in telegram first
    Contact,      // 1BS contact, alternately closed and open
    WindowHandle, // RPS handle positions 0, 90, 180, 90
    Repeated,     // RPS press/release, each followed by its copy with repeater count 1
};

struct SenderConfig {
    SenderKind kind = SenderKind::Pushbutton;
    DWORD id = 0;
    int periodMs =
        1000;         // time between telegrams (press to press); 0 = as fast as the port takes them
    int jitterMs = 0; // each period varies evenly by up to +/- jitterMs (at most periodMs)
};

struct SimulatorOptions {
    ModuleMode mode = ModuleMode::Transceiver;
    std::vector<SenderConfig> senders; // empty: no spontaneous telegrams
    double checksumErrorRate = 0.0;    // 0..1, fraction of emitted frames with a wrong checksum
    double framingErrorRate = 0.0;     // 0..1, fraction replaced by stray/truncated bytes
    std::string symlinkPath;           // optional stable path to the pty slave
    std::string replayFile;            // for Replay
    DWORD baseId = 0xFF800000;         // answered to the base-ID read
    unsigned seed = 1;                 // deterministic randomness
    bool replayLoop = false;           // Replay: start the file again after its last frame

    // Answered to the software-version read, first byte first.
    std::array<BYTE, 4> softwareVersion{2, 6, 3, 0};
    // SensorModule: what the module holds when the simulator starts.
    SensorModuleState sensorModule;
    // Sender ID of the numbered frames of emitBurst.
    DWORD burstSenderId = 0x00FFB000;
    // Spontaneous telegrams (senders, replay) start this long after a program opened the
    // port: opening a serial port ends with purging its input, which would eat them.
    std::chrono::milliseconds connectSettle{500};
    // Silence after an injected framing error, so that a frame reader that waits out its
    // read timeout on the broken frame falls back into step before the next frame.
    std::chrono::milliseconds framingErrorGap{1600};
    // A write that the port does not take within this time is given up (the program on
    // the other side does not read).
    std::chrono::milliseconds writeTimeout{5000};
    // Keep every received and emitted frame for receivedFrames() / emittedFrames().
    // A long-running program switches this off; the counters of stats() still run.
    bool recordHistory = true;
    // Receives one human-readable line per event (connection, frames in and out, errors).
    // Called from the simulator's threads, never while it holds one of its locks.
    std::function<void(const std::string&)> logSink;
};

// Names as the command line spells them ("transceiver", "pushbutton", ...).
const char* modeName(ModuleMode mode);
const char* senderKindName(SenderKind kind);

} // namespace modulesim
