#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <array>
#include <string>

// The command set of the SNV72 sensor module: the three commands the configuration window
// sends and the answers it understands. Pure functions, no state; any thread.
class CSensorModuleProtocol {
public:
    static constexpr BYTE CMD_READ = 0x40;
    static constexpr BYTE CMD_WRITE_MANUFACTURER_CODE = 0x01;
    static constexpr BYTE CMD_WRITE_THRESHOLDS = 0x02;

    static constexpr BYTE ANSWER_IDENTITY = 0x00;
    static constexpr BYTE ANSWER_THRESHOLDS = 0x01;
    static constexpr BYTE ANSWER_WRITE_FAILED = 0x19;
    static constexpr BYTE ANSWER_WRITE_CONFIRMED = 0x58;
    static constexpr BYTE ANSWER_VERSION = 0x8C;

    // The module's firmware takes a manufacturer code only when these six bytes follow it
    // ("SNV72!" in ASCII), so that a stray command cannot change it.
    static constexpr std::array<BYTE, 6> MANUFACTURER_CODE_GUARD{0x53, 0x4E, 0x56,
                                                                 0x37, 0x32, 0x21};

    // A command: its code and the nine bytes that follow it in the frame.
    struct SCommand {
        BYTE code = 0;
        std::array<BYTE, 9> bytes{};
        friend bool operator==(const SCommand&, const SCommand&) = default;
    };

    static SCommand Read();
    // AD2, AD1, AD0 (each 0 to 255), then six zeros.
    static SCommand WriteThresholds(BYTE ad0, BYTE ad1, BYTE ad2);
    // Bits 16 to 23, 8 to 15 and 0 to 7 of `code` (higher bits are not sent), then the guard.
    static SCommand WriteManufacturerCode(DWORD code);
    // The command as a framed TCT telegram, ready for sending.
    static TelegramStructure::BasicTelegram Frame(const SCommand& command);

    enum class EAnswerKind { Ignored, Identity, Thresholds, WriteFailed, WriteConfirmed, Version };

    // What one answer says. Only the members of its kind are filled.
    struct SAnswer {
        EAnswerKind kind = EAnswerKind::Ignored;
        DWORD chipId = 0;                 // Identity: the four ID bytes, first most significant
        DWORD manufacturerCode = 0;       // Identity: DB3 * 65536 + DB2 * 256 + DB1
        std::array<BYTE, 3> thresholds{}; // Thresholds: AD0 = DB1, AD1 = DB2, AD2 = DB3
        std::string version;              // Version: "%X.%X.%X.%X" of DB3..DB0
    };

    // Decodes a telegram the module sent: command answers (kind 4) by their code; any other
    // kind or code is Ignored. Decoding an answer fills the telegram's decoded fields.
    static SAnswer Decode(TelegramStructure::BasicTelegram& telegram);
};
