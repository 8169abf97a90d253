#include "sending/ui/DlgSend_SNV85_1BS.h"

#include "sending/ContactSensorTelegram.h"
#include "sending/SendingTexts.h"
#include "sending/ui/DialogLayout.h"
#include "sending/ui/DialogToolTips.h"
#include "sending/ui/NumberField.h"

#include "messagebox/MessageService.h"
#include "modulcom/ModulCom.h"
#include "plugins/kit/HexEntryField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

using sending::CContactSensorTelegram;
using sending::CSendLoop;

namespace {

constexpr int kToolTipDelayMs = 50;

} // namespace

DlgSend_SNV85_1BS::DlgSend_SNV85_1BS(ModulCom& link, CMessageService& messages, QWidget* parent)
    : CReceivingDlg(kResourceId, link, messages, parent) {
    setWindowTitle(tr("SNV 85 (1BS telegram)"));
    auto* grid = new QGridLayout(this);
    CDialogLayout layout(this, grid);

    m_senderId = layout.Hex(24, tr("ID (hex):"), sending::ENumberBase::Hexadecimal, 8);
    m_senderId->SetValue(BaseId());
    m_contact = layout.Check(83, tr(CContactSensorTelegram::ContactCaption(false)));
    connect(m_contact, &QCheckBox::toggled, this, [this](bool open) {
        m_contact->setText(tr(CContactSensorTelegram::ContactCaption(open)));
    });
    m_learn = layout.Check(81, tr("Learn"));
    m_repeater = layout.Hex(329, tr("Repeater:"), sending::ENumberBase::Hexadecimal, 1);
    m_repeater->SetValue(0);
    m_repeater->hide();
    findChild<QLabel*>(QStringLiteral("label329"))->hide();

    layout.Caption(tr("Delay  (100ms -30mins)"));
    m_minutes = layout.Number(140, tr("Minutes (0-30):"), 0);
    m_milliseconds = layout.Number(142, tr("Millisecs (0-59999):"), 1000);
    m_number = layout.Number(485, tr("Number of telegrams  to be sent (0 = unlimited):"), 0);
    m_send = layout.Button(327, tr("&Send"));
    m_loopBox = layout.Check(144, tr("&Loop"));
    m_idRange = layout.Button(453, tr("ID range"));
    m_close = layout.Button(2, tr("&Close"));

    // The dialog has its tooltip control like the others; none of its fields needs a tip.
    new CDialogToolTips(kToolTipDelayMs, this);

    connect(m_send, &QPushButton::clicked, this, &DlgSend_SNV85_1BS::SendTelegram);
    m_loopSender.Attach(
        *m_loopBox, {[this](bool locked) { SetLoopFieldsEnabled(!locked); },
                     [this](std::int64_t left) { m_number->SetValue(static_cast<DWORD>(left)); },
                     [this] { SendTelegram(); }, [this] { return LoopStart(); }});
    connect(m_idRange, &QPushButton::clicked, this, &DlgSend_SNV85_1BS::RequestBaseId);
    connect(m_close, &QPushButton::clicked, this, &DlgSend_SNV85_1BS::reject);
}

void DlgSend_SNV85_1BS::SendTelegram() {
    sending::SContactSensorInput input;
    input.senderId = m_senderId->Value();
    input.repeaterCount = static_cast<BYTE>(m_repeater->Value());
    input.open = m_contact->isChecked();
    input.learn = m_learn->isChecked();
    CContactSensorTelegram::Build(input, m_telegram);
    if (!Link().SendTelegram(&m_telegram, 1))
        Messages().ShowBox(sending::kCaptionModulSerial, sending::kFailedToSend,
                           EMessageIcon::Warning);
    m_telegram.clearVar();
}

void DlgSend_SNV85_1BS::SetLoopFieldsEnabled(bool enabled) {
    m_senderId->setEnabled(enabled);
    m_contact->setEnabled(enabled);
    m_learn->setEnabled(enabled);
    m_minutes->setEnabled(enabled);
    m_milliseconds->setEnabled(enabled);
    m_number->setEnabled(enabled);
    m_send->setEnabled(enabled);
}

std::optional<CLoopSender::SStart> DlgSend_SNV85_1BS::LoopStart() {
    const std::int64_t period =
        CSendLoop::SensorPeriod(m_minutes->Value(), m_milliseconds->Value());
    if (!CSendLoop::SensorPeriodAccepted(period)) {
        Messages().ShowBox("", sending::kSensorLoopRefused);
        return std::nullopt;
    }
    return CLoopSender::SStart{m_number->Value(), static_cast<std::uint32_t>(period)};
}

void DlgSend_SNV85_1BS::OnTimer(UINT id) {
    m_loopSender.OnTimer(id);
}

void DlgSend_SNV85_1BS::OnClosing() {
    m_loopSender.Stop();
}

void DlgSend_SNV85_1BS::OnBaseIdReported(DWORD baseId) {
    m_senderId->SetValue(baseId);
}
