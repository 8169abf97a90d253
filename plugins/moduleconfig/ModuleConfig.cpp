/*
 * Keeps the window's model, the thresholds, chip ID, manufacturer code and firmware version,
 * consistent across the views, the outgoing commands and the module's answers. Views store
 * thresholds through the SetThreshold methods, which clamp them to 0..255, and read them back as
 * text through CHexEntryRules formatting. Each command frames a CSensorModuleProtocol command and
 * sends it through the CModuleSender, and HandleAnswer decodes every incoming telegram and stores
 * what it reports.
 */
#include "plugins/moduleconfig/ModuleConfig.h"

#include "plugins/kit/HexEntryRules.h"

#include <algorithm>

using EAnswerKind = CSensorModuleProtocol::EAnswerKind;
using sending::CHexEntryRules;
using sending::ENumberBase;

namespace {

constexpr const char* kSendFailedCaption = "CRITICAL ERROR MODUL SERIAL";
constexpr const char* kSendFailedText = "Failed to send telegram! Check wether Corvane is "
                                        "conected and wether the correct COM port is selected!";
// The manufacturer-code write has always said less.
constexpr const char* kCodeSendFailedText = "Failed to send telegram! ";

bool ValidIndex(int index) {
    return index >= 0 && index < CModuleConfig::THRESHOLD_COUNT;
}

// Values above 255 become 255: hexadecimal "1FF" reads 511 and is stored as 255. The DWORD is
// clamped before the int cast, so a large value never turns negative.
int Clamp(DWORD value) {
    return static_cast<int>(std::min<DWORD>(value, CModuleConfig::THRESHOLD_MAX));
}

} // namespace

CModuleConfig::CModuleConfig(CModuleSender& sender, CMessageService& messages)
    : m_sender(sender), m_messages(messages) {}

int CModuleConfig::Threshold(int index) const {
    return ValidIndex(index) ? m_thresholds[static_cast<size_t>(index)] : 0;
}

void CModuleConfig::SetThresholdFromSlider(int index, int position) {
    // std::clamp keeps the stored value within 0..255 even for a position outside that range.
    if (ValidIndex(index))
        m_thresholds[static_cast<size_t>(index)] = std::clamp(position, 0, THRESHOLD_MAX);
}

void CModuleConfig::SetThresholdFromHexText(int index, std::string_view text) {
    if (ValidIndex(index))
        m_thresholds[static_cast<size_t>(index)] =
            Clamp(CHexEntryRules::Value(text, ENumberBase::Hexadecimal));
}

void CModuleConfig::SetThresholdFromDecimalText(int index, std::string_view text) {
    if (ValidIndex(index))
        m_thresholds[static_cast<size_t>(index)] =
            Clamp(CHexEntryRules::Value(text, ENumberBase::Decimal));
}

std::string CModuleConfig::ThresholdHexText(int index) const {
    return CHexEntryRules::Format(static_cast<DWORD>(Threshold(index)), ENumberBase::Hexadecimal);
}

std::string CModuleConfig::ThresholdDecimalText(int index) const {
    return CHexEntryRules::Format(static_cast<DWORD>(Threshold(index)), ENumberBase::Decimal);
}

std::string CModuleConfig::ChipIdText() const {
    return CHexEntryRules::Format(m_chipId, ENumberBase::Hexadecimal);
}

std::string CModuleConfig::ManufacturerCodeText() const {
    return CHexEntryRules::Format(m_manufacturerCode, ENumberBase::Hexadecimal);
}

bool CModuleConfig::Read() {
    return Send(CSensorModuleProtocol::Read(), kSendFailedText);
}

bool CModuleConfig::WriteThresholds() {
    // The setters keep thresholds within 0..255, so for values stored through them the BYTE casts
    // drop nothing.
    return Send(CSensorModuleProtocol::WriteThresholds(static_cast<BYTE>(m_thresholds[0]),
                                                       static_cast<BYTE>(m_thresholds[1]),
                                                       static_cast<BYTE>(m_thresholds[2])),
                kSendFailedText);
}

bool CModuleConfig::WriteManufacturerCode(DWORD code) {
    return Send(CSensorModuleProtocol::WriteManufacturerCode(code), kCodeSendFailedText);
}

// The framed telegram lives only for this call, and log flag 1 is passed with it. A send result of
// 0 counts as failure and shows the error box with the command's own text; Read and
// WriteThresholds share the general text.
bool CModuleConfig::Send(const CSensorModuleProtocol::SCommand& command, const char* failureText) {
    TelegramStructure::BasicTelegram telegram = CSensorModuleProtocol::Frame(command);
    if (m_sender.SendTelegram(&telegram, 1) != 0)
        return true;
    m_messages.ShowBox(kSendFailedCaption, failureText, EMessageIcon::Error);
    return false;
}

// Only the fields that belong to the decoded kind are overwritten. Write answers change no state
// and only show a box, and an ignored telegram does nothing at all.
EAnswerKind CModuleConfig::HandleAnswer(TelegramStructure::BasicTelegram& telegram) {
    const CSensorModuleProtocol::SAnswer answer = CSensorModuleProtocol::Decode(telegram);
    switch (answer.kind) {
    case EAnswerKind::Identity:
        // Its DB3..DB1 hold the manufacturer code; the thresholds come with their own answer.
        m_chipId = answer.chipId;
        m_manufacturerCode = answer.manufacturerCode;
        break;
    case EAnswerKind::Thresholds:
        // The module's thresholds are taken over as decoded, one per index.
        for (size_t i = 0; i < m_thresholds.size(); ++i)
            m_thresholds[i] = answer.thresholds[i];
        break;
    case EAnswerKind::WriteFailed:
        m_messages.ShowBox("ERROR: Write", "Parameter write failed!", EMessageIcon::Error);
        break;
    case EAnswerKind::WriteConfirmed:
        m_messages.ShowBox("Write confirmation", "Parameters succesfully downloaded to module!",
                           EMessageIcon::Information);
        break;
    case EAnswerKind::Version:
        m_firmwareVersion = answer.version;
        break;
    case EAnswerKind::Ignored:
        break;
    }
    return answer.kind;
}
