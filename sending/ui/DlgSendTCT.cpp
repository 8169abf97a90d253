/*
 * Builds the controls with CDialogLayout and fills the lists from CTctCommandTable and
 * CTctAnswerDecoder. The command table decides which parameter fields each command enables.
 * SendCommand builds the selected command from the fields and sends it once. CLoopSender repeats
 * it on kLoopTimer, using the period and count fields, and locks those fields while the loop runs.
 * OnCommandAnswer writes the decoded parts of the last received telegram back into the fields.
 */
#include "sending/ui/DlgSendTCT.h"

#include "sending/SendingTexts.h"
#include "sending/TctAnswerDecoder.h"
#include "sending/ui/DialogLayout.h"

#include "messagebox/MessageService.h"
#include "modulcom/ModulCom.h"
#include "plugins/kit/HexEntryField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using sending::CSendLoop;
using sending::CTctCommandTable;
using sending::ENumberBase;

CDlgSendTCT::CDlgSendTCT(ModulCom& link, CMessageService& messages, QWidget* parent)
    : CReceivingDlg(kResourceId, link, messages, parent) {
    setWindowTitle(tr("Send TCT telegram"));
    auto* grid = new QGridLayout(this);
    CDialogLayout layout(this, grid);

    m_type = layout.Combo(499, tr("T&ype"));
    for (const std::string& name : CTctCommandTable::ListedNames())
        m_type->addItem(QString::fromStdString(name));
    m_baseId = layout.Hex(492, tr("Base ID  (Hex)"), ENumberBase::Hexadecimal, 8);
    m_modemRxId = layout.Hex(501, tr("Modem Rx ID\n   (Hex)"), ENumberBase::Hexadecimal, 4);
    m_sensitivity = layout.Combo(511, tr("Sensitivity"));
    for (const std::string& entry : sending::CTctAnswerDecoder::Sensitivities())
        m_sensitivity->addItem(QString::fromStdString(entry));
    m_serialSpeed = layout.Combo(459, tr("Serial Speed"));
    for (const std::string& entry : sending::CTctAnswerDecoder::SerialSpeeds())
        m_serialSpeed->addItem(QString::fromStdString(entry));
    m_testCode = layout.Combo(502, tr("Test code"));
    // The list index equals the test code, 0 to 7, which Parameters passes on as testCodeIndex.
    for (int code = 0; code <= 7; ++code)
        m_testCode->addItem(QString::number(code));
    m_swVersion = layout.ReadOnlyText(510, tr("SW version:"));
    m_modemStatus = layout.ReadOnlyText(509, tr("Modem status:"));
    m_period = layout.Hex(457, tr("Period-Time [ms]:"), ENumberBase::Decimal, 8);
    m_number = layout.Hex(458, tr("Number of telegrams  to be sent (0 = unlimited):"),
                          ENumberBase::Decimal, 8);
    m_loopBox = layout.Check(436, tr("&Loop"));
    m_send = layout.Button(498, tr("Se&nd TCT telegram"));
    m_close = layout.Button(2, tr("&Close"));

    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
    // The callbacks are, in order: enable or disable the loop fields by lock state, write the
    // remaining count into the number field, send one command, and supply the start values.
    m_loopSender.Attach(
        *m_loopBox, {[this](bool locked) { SetLoopFieldsEnabled(!locked); },
                     [this](std::int64_t left) { m_number->SetValue(static_cast<DWORD>(left)); },
                     [this] { SendCommand(); }, [this] { return LoopStart(); }});
    connect(m_send, &QPushButton::clicked, this, &CDlgSendTCT::SendCommand);
    connect(m_close, &QPushButton::clicked, this, &CDlgSendTCT::reject);
}

void CDlgSendTCT::OnOpening() {
    {
        // The blocker stops the reset to index 0 from calling OnTypeChanged. It is called once,
        // explicitly, at the end.
        const QSignalBlocker blocker(m_type);
        m_type->setCurrentIndex(0);
    }
    m_swVersion->clear();
    m_modemStatus->clear();
    m_period->SetValue(static_cast<DWORD>(CSendLoop::kDefaultPeriodMs));
    m_number->SetValue(0);
    // Stops any loop still running from an earlier opening.
    m_loopSender.Stop();
    OnTypeChanged();
}

void CDlgSendTCT::OnClosing() {
    m_loopSender.Stop();
}

void CDlgSendTCT::OnTypeChanged() {
    // Every type change clears both IDs and returns the lists to their first entry before the
    // table's flags apply. This keeps values entered for the previous command from carrying over.
    m_baseId->SetValue(0);
    m_baseId->setReadOnly(false);
    m_modemRxId->SetValue(0);
    m_modemRxId->setReadOnly(false);
    m_sensitivity->setCurrentIndex(0);
    m_testCode->setCurrentIndex(0);
    m_serialSpeed->setCurrentIndex(0);

    const sending::STctControls controls =
        CTctCommandTable::Controls(m_type->currentText().toStdString());
    m_baseId->setEnabled(controls.baseId);
    // The read-only flag was reset above, and the table may make Base ID display-only for this
    // command.
    m_baseId->setReadOnly(controls.baseIdReadOnly);
    m_modemRxId->setEnabled(controls.modemRxId);
    m_sensitivity->setEnabled(controls.sensitivity);
    m_serialSpeed->setEnabled(controls.serialSpeed);
    m_testCode->setEnabled(controls.testCode);
}

sending::STctParameters CDlgSendTCT::Parameters() const {
    sending::STctParameters values;
    values.baseId = m_baseId->Value();
    values.modemRxId = m_modemRxId->Value();
    // currentIndex is -1 when nothing is selected, so it is clamped to 0.
    values.sensitivityIndex = std::max(0, m_sensitivity->currentIndex());
    values.testCodeIndex = std::max(0, m_testCode->currentIndex());
    return values;
}

void CDlgSendTCT::SendCommand() {
    const std::string name = m_type->currentText().toStdString();
    // For commands the table marks, the bootloader question comes first. Any answer but Yes
    // returns before a telegram is built.
    if (CTctCommandTable::NeedsConfirmation(name) &&
        Messages().ShowBox("", sending::kBootloaderQuestion, EMessageIcon::None,
                           EMessageButtons::YesNo) != EMessageAnswer::Yes)
        return;
    TelegramStructure::BasicTelegram telegram;
    CTctCommandTable::Build(name, Parameters(), telegram);
    // A failed send only shows a message and is not retried.
    if (!Link().SendTelegram(&telegram, 1))
        Messages().ShowBox("", sending::kTelegramCantBeSent);
}

void CDlgSendTCT::SetLoopFieldsEnabled(bool enabled) {
    m_period->setEnabled(enabled);
    m_number->setEnabled(enabled);
    m_send->setEnabled(enabled);
}

std::optional<CLoopSender::SStart> CDlgSendTCT::LoopStart() {
    // The DWORD field values are converted to signed 32-bit for CommandPeriodAccepted and SStart.
    const auto period = static_cast<std::int32_t>(m_period->Value());
    const auto number = static_cast<std::int32_t>(m_number->Value());
    // On a refused period, the message shows, the field returns to the default period and no start
    // values are given to CLoopSender.
    if (!CSendLoop::CommandPeriodAccepted(period)) {
        Messages().ShowBox("", sending::kLoopPeriodRefused);
        m_period->SetValue(static_cast<DWORD>(CSendLoop::kDefaultPeriodMs));
        return std::nullopt;
    }
    return CLoopSender::SStart{number, static_cast<std::uint32_t>(period)};
}

void CDlgSendTCT::OnTimer(UINT id) {
    // Every timer id goes to the loop sender, which handles its own timer.
    m_loopSender.OnTimer(id);
}

void CDlgSendTCT::OnCommandAnswer() {
    const sending::STctAnswerView view = sending::CTctAnswerDecoder::Decode(LastTelegram());
    // Each part of the answer is optional. Only the parts present overwrite their fields; the
    // others keep their values.
    if (view.sensitivityIndex)
        m_sensitivity->setCurrentIndex(*view.sensitivityIndex);
    if (view.serialSpeedIndex)
        m_serialSpeed->setCurrentIndex(*view.serialSpeedIndex);
    if (view.swVersion)
        m_swVersion->setText(QString::fromStdString(*view.swVersion));
    if (view.baseId)
        m_baseId->setText(QString::fromStdString(*view.baseId));
    if (view.modemStatus)
        m_modemStatus->setText(QString::fromStdString(*view.modemStatus));
    if (view.modemRxId)
        m_modemRxId->setText(QString::fromStdString(*view.modemRxId));
}
