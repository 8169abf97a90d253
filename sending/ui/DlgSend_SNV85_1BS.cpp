/*
 * Builds the dialog that simulates a contact sensor sending 1BS telegrams, open or closed, with an
 * optional learn flag. The constructor lays out the sender ID, the contact and learn check boxes,
 * a hidden repeater field held at 0, and the delay, count and loop controls of the base class.
 * SendTelegram turns the controls into an SContactSensorInput, builds m_telegram and sends it,
 * warning on failure. The loop sends through the same method, and LockLoopFields disables the
 * inputs while it runs.
 */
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

using sending::CContactSensorTelegram;

namespace {

constexpr int kToolTipDelayMs = 50;

} // namespace

DlgSend_SNV85_1BS::DlgSend_SNV85_1BS(ModulCom& link, CMessageService& messages, QWidget* parent)
    : CLoopSendingDlg(kResourceId, kLoopTimer, link, messages, parent) {
    setWindowTitle(tr("SNV 85 (1BS telegram)"));
    auto* grid = new QGridLayout(this);
    CDialogLayout layout(this, grid);

    AddSenderId(layout, 24, BaseId());
    // The box starts unchecked, so its first caption is the one for a closed contact.
    m_contact = layout.Check(83, tr(CContactSensorTelegram::ContactCaption(false)));
    // The caption follows the state: it is rebuilt from ContactCaption(open) on every toggle.
    connect(m_contact, &QCheckBox::toggled, this, [this](bool open) {
        m_contact->setText(tr(CContactSensorTelegram::ContactCaption(open)));
    });
    m_learn = layout.Check(81, tr("Learn"));
    m_repeater = layout.Hex(329, tr("Repeater:"), sending::ENumberBase::Hexadecimal, 1);
    m_repeater->SetValue(0);
    // The hidden field keeps its value of 0, so the user cannot set the repeater count.
    m_repeater->hide();
    findChild<QLabel*>(QStringLiteral("label329"))->hide();

    AddSensorDelay(layout, 140, 142);
    AddCountField(layout, 485);
    m_send = layout.Button(327, tr("&Send"));
    AddLoopButtons(layout, 144, 453);

    // The dialog has its tooltip control like the others; none of its fields needs a tip.
    new CDialogToolTips(kToolTipDelayMs, this);

    connect(m_send, &QPushButton::clicked, this, &DlgSend_SNV85_1BS::SendTelegram);
}

void DlgSend_SNV85_1BS::SendTelegram() {
    sending::SContactSensorInput input;
    input.senderId = SenderId().Value();
    input.repeaterCount = static_cast<BYTE>(m_repeater->Value());
    // A checked box means the contact is open.
    input.open = m_contact->isChecked();
    input.learn = m_learn->isChecked();
    CContactSensorTelegram::Build(input, m_telegram);
    if (!Link().SendTelegram(&m_telegram, 1))
        Messages().ShowBox(sending::kCaptionModulSerial, sending::kFailedToSend,
                           EMessageIcon::Warning);
    // Runs after every send, whether or not the link accepted the telegram.
    m_telegram.clearVar();
}

void DlgSend_SNV85_1BS::LockLoopFields(bool locked) {
    const bool enabled = !locked;
    EnableOwnLoopFields(enabled);
    m_contact->setEnabled(enabled);
    m_learn->setEnabled(enabled);
    m_send->setEnabled(enabled);
}

std::optional<CLoopSender::SStart> DlgSend_SNV85_1BS::LoopStart() {
    return SensorLoopStart();
}
