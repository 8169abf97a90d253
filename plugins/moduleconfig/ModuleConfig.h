#pragma once

#include "plugins/moduleconfig/ModuleSender.h"
#include "plugins/moduleconfig/SensorModuleProtocol.h"

#include "messagebox/MessageService.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <array>
#include <string>
#include <string_view>

// What the SNV72 configuration window shows and does, without the window: the three A/D
// thresholds with their slider, hexadecimal and decimal views, the firmware version, chip ID
// and manufacturer code the module reported, the three commands and the module's answers
// with their message boxes.
//
// Thread affinity: the user-interface thread. Keeps references to the sender and the message
// service, which must outlive it.
class CModuleConfig {
public:
    static constexpr int THRESHOLD_COUNT = 3; // AD0, AD1, AD2
    static constexpr int THRESHOLD_MAX = 255;

    CModuleConfig(CModuleSender& sender, CMessageService& messages);

    // Threshold `index` (0 = AD0), 0 to 255. Out-of-range indexes read 0 and are not set.
    int Threshold(int index) const;
    // A slider was moved: the threshold takes its position (clamped to 0..255).
    void SetThresholdFromSlider(int index, int position);
    // A hexadecimal field lost the focus: the threshold takes its value (above 255: 255).
    void SetThresholdFromHexText(int index, std::string_view text);
    // The decimal field's text, the source of the thresholds when a command is sent.
    void SetThresholdFromDecimalText(int index, std::string_view text);
    // The threshold as its hexadecimal field shows it ("%x") and as its decimal field ("%u").
    std::string ThresholdHexText(int index) const;
    std::string ThresholdDecimalText(int index) const;

    // The commands. Each sends its telegram (logged) and returns true; when the link does
    // not take it, shows the error box and returns false. The answer comes later, through
    // HandleAnswer.
    bool Read();
    bool WriteThresholds();
    // `code` is the manufacturer code field's value.
    bool WriteManufacturerCode(DWORD code);

    // A telegram from the module (any kind). Takes over what an answer reports and shows the
    // message box of a write answer. Returns what the telegram was, so that the window
    // refreshes the views that changed.
    CSensorModuleProtocol::EAnswerKind HandleAnswer(TelegramStructure::BasicTelegram& telegram);

    const std::string& FirmwareVersion() const { return m_firmwareVersion; }
    DWORD ChipId() const { return m_chipId; }
    DWORD ManufacturerCode() const { return m_manufacturerCode; }
    // As the fields show them: lower-case hexadecimal without leading zeros.
    std::string ChipIdText() const;
    std::string ManufacturerCodeText() const;

private:
    bool Send(const CSensorModuleProtocol::SCommand& command, const char* failureText);

    CModuleSender& m_sender;
    CMessageService& m_messages;
    std::array<int, THRESHOLD_COUNT> m_thresholds{};
    std::string m_firmwareVersion;
    DWORD m_chipId = 0;
    DWORD m_manufacturerCode = 0;
};
