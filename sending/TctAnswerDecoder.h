#pragma once

#include "linkwell/BasicTelegram.h"

#include <optional>
#include <string>
#include <vector>

namespace sending {

// What a module answer changes in the command dialog; an empty member leaves its control
// as it is.
struct STctAnswerView {
    std::optional<int> sensitivityIndex; // RD_RX_SENSITIVITY: the entry to select
    std::optional<int> serialSpeedIndex; // RD_SYS_SERIAL_SPEED: 0 "9.6" .. 3 "57.8"
    std::optional<std::string> swVersion;
    std::optional<std::string> baseId;      // eight upper-case hexadecimal digits
    std::optional<std::string> modemStatus; // "ON" / "OFF"
    std::optional<std::string> modemRxId;   // four upper-case hexadecimal digits

    friend bool operator==(const STctAnswerView&, const STctAnswerView&) = default;
};

// Turns a module answer (kind 4) into the texts and selections of the command dialog.
// Answers it does not know give an empty view (they appear in the log window only).
// Stateless.
class CTctAnswerDecoder {
public:
    // Entries of the serial-speed list, in order.
    static const std::vector<std::string>& SerialSpeeds();
    // Entries of the sensitivity list, in order.
    static const std::vector<std::string>& Sensitivities();

    // Reads the ORG and the data bytes (frame positions 4 on) of `answer`.
    static STctAnswerView Decode(const TelegramStructure::BasicTelegram& answer);
};

} // namespace sending
