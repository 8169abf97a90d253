#pragma once

#include "modulesim/FrameBuilder.h"
#include "modulesim/SimulatorOptions.h"

#include <chrono>
#include <random>

namespace modulesim {

// Telegram contents of the simulated devices.
namespace device {
inline constexpr BYTE RPS_STATUS_T2 = 0x30;     // pushbutton: T2 sender, normal message
inline constexpr BYTE RPS_STATUS_HANDLE = 0x20; // window handle: U2 sender
inline constexpr BYTE RPS_PRESS_A0 = 0x30;      // rocker A upper, energy bow pressed
inline constexpr BYTE RPS_RELEASE_A0 = 0x20;
inline constexpr BYTE RPS_PRESS_B1 = 0x50; // rocker B lower
inline constexpr BYTE RPS_RELEASE_B1 = 0x40;
inline constexpr BYTE CONTACT_CLOSED = 0x09; // learn bit 1 (no teach-in), contact 1
inline constexpr BYTE CONTACT_OPEN = 0x08;
// 4BS teach-in with profile: DATA_BYTE3 bits 7..2 FUNC, DATA_BYTE3 bits 1..0 and
// DATA_BYTE2 bits 7..3 TYPE, DATA_BYTE2 bits 2..0 and DATA_BYTE1 the 11-bit manufacturer,
// DATA_BYTE0 bit 7 = 1 (profile present), bit 3 = 0 (teach-in).
inline constexpr BYTE TEMPERATURE_FUNC = 0x02; // temperature sensor
inline constexpr BYTE TEMPERATURE_TYPE = 0x05; // 0 to 40 degrees Celsius
inline constexpr WORD TEMPERATURE_MANUFACTURER = 0x00B;
inline constexpr DWORD TEMPERATURE_TEACH_IN = 0x08280B80;
// Data telegram: DATA_BYTE1 = 255 - temperature * 255 / 40, DATA_BYTE0 = 0x08 (no teach-in).
inline constexpr BYTE TEMPERATURE_DB0 = 0x08;
// Handle positions 0, 90, 180, 270 degrees as DATA_BYTE3.
inline constexpr BYTE HANDLE_0 = 0xD0;
inline constexpr BYTE HANDLE_90 = 0xC0;
inline constexpr BYTE HANDLE_180 = 0xF0;
inline constexpr BYTE HANDLE_270 = 0xE0;
} // namespace device

// One simulated device: produces its telegrams in order, each with the pause before the
// next one. Not synchronised: one thread at a time.
class VirtualSender {
public:
    explicit VirtualSender(SenderConfig config);

    // Starts the sequence from the beginning (teach-in first, button released, ...).
    void restart();

    // The next telegram; `pauseAfter` receives the time until the following one.
    RadioTelegram next(std::mt19937& rng, std::chrono::milliseconds& pauseAfter);

    const SenderConfig& config() const { return m_config; }

    // Temperature in degrees Celsius carried by a data telegram of the temperature sensor.
    static double temperatureOf(const RadioTelegram& t);

private:
    std::chrono::milliseconds jitteredPeriod(std::mt19937& rng) const;
    std::chrono::milliseconds holdTime() const;
    RadioTelegram rps(BYTE dataByte3, BYTE status) const;

    SenderConfig m_config;
    unsigned m_step = 0;        // position in the device's cycle
    int m_temperatureRaw = 121; // DATA_BYTE1 of the temperature sensor (about 21 degrees)
};

} // namespace modulesim
