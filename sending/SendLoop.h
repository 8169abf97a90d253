#pragma once

#include <cstdint>

namespace sending {

// The count of a loop that sends one telegram per timer tick, and the period rules of the
// dialogs. The first telegram leaves one period after the start, so a counted loop sends
// exactly the number given and then stops at the following tick. Not synchronised.
class CSendLoop {
public:
    enum class ETick {
        Send, // send one telegram now
        Stop, // the count ran out: clear the loop box and stop the timer
    };

    // Starts counting: a number above 0 is the count of telegrams, 0 (or less) means
    // "until stopped".
    void Start(std::int64_t number);
    void Stop() { m_running = false; }
    // One timer tick. Decreases the remaining count of a counted loop before the send.
    // A stopped loop answers Stop.
    ETick Tick();

    bool Running() const { return m_running; }
    bool Counted() const { return m_counted; }
    // What is left to send in a counted loop; shown in the dialog's number field.
    std::int64_t Remaining() const { return m_remaining; }

    // Command dialog and free radio telegram editor: at least 100 ms, no upper limit.
    static bool CommandPeriodAccepted(std::int64_t periodMs);
    // Sensor dialogs: minutes and milliseconds make up the period.
    static std::int64_t SensorPeriod(std::uint32_t minutes, std::uint32_t milliseconds);
    // Sensor dialogs: above 0 and at most 30 minutes.
    static bool SensorPeriodAccepted(std::int64_t periodMs);

    static constexpr std::int64_t kMinCommandPeriodMs = 100;
    static constexpr std::int64_t kMaxSensorPeriodMs = 30 * 60000;
    // What the period field is reset to after a refused start.
    static constexpr std::int64_t kDefaultPeriodMs = 1000;

private:
    bool m_running = false;
    bool m_counted = false;
    std::int64_t m_remaining = 0;
};

} // namespace sending
