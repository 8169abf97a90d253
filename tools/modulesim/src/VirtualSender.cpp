#include "modulesim/VirtualSender.h"

#include "linkwell/BasicTelegram.h"

#include <algorithm>

namespace modulesim {

using namespace std::chrono_literals;
using TelegramStructure::ORG_1BS;
using TelegramStructure::ORG_4BS;
using TelegramStructure::ORG_RPS;

namespace {

constexpr int INITIAL_TEMPERATURE_RAW = 121; // about 21 degrees
constexpr int TEMPERATURE_RAW_MIN = 64;      // about 30 degrees
constexpr int TEMPERATURE_RAW_MAX = 160;     // about 15 degrees
constexpr auto MAX_HOLD = 200ms;             // how long a button stays pressed
constexpr auto REPEATER_DELAY = 30ms;        // a repeater forwards the telegram this much later
constexpr BYTE REPEATER_COUNT_ONE = 0x01;

constexpr BYTE HANDLE_SEQUENCE[] = {device::HANDLE_0, device::HANDLE_90, device::HANDLE_180,
                                    device::HANDLE_90};

} // namespace

VirtualSender::VirtualSender(SenderConfig config) : m_config(config) {}

void VirtualSender::restart() {
    m_step = 0;
    m_temperatureRaw = INITIAL_TEMPERATURE_RAW;
}

std::chrono::milliseconds VirtualSender::jitteredPeriod(std::mt19937& rng) const {
    int period = std::max(m_config.periodMs, 0);
    const int jitter = std::clamp(m_config.jitterMs, 0, period);
    if (jitter > 0)
        period += std::uniform_int_distribution<int>(-jitter, jitter)(rng);
    return std::chrono::milliseconds(std::max(period, 0));
}

std::chrono::milliseconds VirtualSender::holdTime() const {
    return std::min<std::chrono::milliseconds>(MAX_HOLD,
                                               std::chrono::milliseconds(m_config.periodMs / 2));
}

RadioTelegram VirtualSender::rps(BYTE dataByte3, BYTE status) const {
    return {ORG_RPS, DWORD{dataByte3} << 24, m_config.id, status};
}

double VirtualSender::temperatureOf(const RadioTelegram& t) {
    const int raw = static_cast<int>((t.data >> 8) & 0xFF);
    return (255 - raw) * 40.0 / 255.0;
}

RadioTelegram VirtualSender::next(std::mt19937& rng, std::chrono::milliseconds& pauseAfter) {
    const unsigned step = m_step++;
    switch (m_config.kind) {
    case SenderKind::Pushbutton:
        // Press, hold, release; the period runs from press to press.
        if (step % 2 == 0) {
            pauseAfter = holdTime();
            return rps(device::RPS_PRESS_A0, device::RPS_STATUS_T2);
        }
        pauseAfter = std::max(jitteredPeriod(rng) - holdTime(), std::chrono::milliseconds(0));
        return rps(device::RPS_RELEASE_A0, device::RPS_STATUS_T2);

    case SenderKind::Temperature:
        pauseAfter = jitteredPeriod(rng);
        if (step == 0)
            return {ORG_4BS, device::TEMPERATURE_TEACH_IN, m_config.id, 0};
        m_temperatureRaw =
            std::clamp(m_temperatureRaw + std::uniform_int_distribution<int>(-2, 2)(rng),
                       TEMPERATURE_RAW_MIN, TEMPERATURE_RAW_MAX);
        return {ORG_4BS, (static_cast<DWORD>(m_temperatureRaw) << 8) | device::TEMPERATURE_DB0,
                m_config.id, 0};

    case SenderKind::Contact:
        pauseAfter = jitteredPeriod(rng);
        return {ORG_1BS, DWORD{step % 2 == 0 ? device::CONTACT_CLOSED : device::CONTACT_OPEN} << 24,
                m_config.id, 0};

    case SenderKind::WindowHandle:
        pauseAfter = jitteredPeriod(rng);
        return rps(HANDLE_SEQUENCE[step % std::size(HANDLE_SEQUENCE)], device::RPS_STATUS_HANDLE);

    case SenderKind::Repeated: {
        // Press, its repeated copy, release, its repeated copy.
        const unsigned phase = step % 4;
        const bool press = phase < 2;
        const bool repeated = phase % 2 == 1;
        if (!repeated)
            pauseAfter = REPEATER_DELAY;
        else if (press)
            pauseAfter = std::max(holdTime() - REPEATER_DELAY, std::chrono::milliseconds(0));
        else
            pauseAfter = std::max(jitteredPeriod(rng) - holdTime() - REPEATER_DELAY,
                                  std::chrono::milliseconds(0));
        BYTE status = device::RPS_STATUS_T2;
        if (repeated)
            status |= REPEATER_COUNT_ONE;
        return rps(press ? device::RPS_PRESS_B1 : device::RPS_RELEASE_B1, status);
    }
    }
    pauseAfter = jitteredPeriod(rng);
    return {};
}

} // namespace modulesim
