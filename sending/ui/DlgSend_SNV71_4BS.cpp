/*
 * Builds the dialog that simulates a four-channel analog sensor sending 4BS telegrams. The
 * constructor lays out the sender ID, three channel rows from MakeChannel, four module code check
 * boxes, a hidden repeater field and the delay, count and loop controls of CLoopSendingDlg.
 * SendTelegram copies the spin boxes, check boxes and repeater into an SAnalogSensorInput, builds
 * m_telegram from it and hands it to the link, warning when sending fails. The loop sends through
 * the same method via SendLoopTelegram. LockLoopFields disables the editable controls while a loop
 * runs.
 */
#include "sending/ui/DlgSend_SNV71_4BS.h"

#include "sending/AnalogSensorTelegram.h"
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
#include <QSlider>
#include <QSpinBox>

namespace {

constexpr int kToolTipDelayMs = 50;

} // namespace

DlgSend_SNV71_4BS::SChannel DlgSend_SNV71_4BS::MakeChannel(CDialogLayout& layout, int sliderId,
                                                           int spinId, int hexId,
                                                           const QString& caption) {
    SChannel channel;
    channel.slider = new QSlider(Qt::Horizontal, this);
    // The range 0 to 255 matches the spin box, so any value one control takes is valid for the
    // other.
    channel.slider->setRange(0, 255);
    channel.slider->setTickInterval(10);
    channel.slider->setTickPosition(QSlider::TicksBelow);
    layout.Labelled(sliderId, caption, channel.slider);
    channel.spin = new QSpinBox(this);
    channel.spin->setRange(0, 255);
    layout.Labelled(spinId, tr("Decimal:"), channel.spin);
    channel.hex = layout.Hex(hexId, tr("Hex:"), sending::ENumberBase::Hexadecimal, 4);
    channel.hex->setReadOnly(true);
    channel.hex->SetValue(0);

    // The slider sets the decimal field, which sets the hexadecimal field; the spin
    // buttons set the slider.
    SChannel c = channel;
    connect(c.slider, &QSlider::valueChanged, c.spin, &QSpinBox::setValue);
    // The cycle ends because QSlider and QSpinBox emit valueChanged only when the value really
    // changes. Example: the slider moves to 200, the spin box becomes 200, and the lambda sets the
    // slider to 200, which emits nothing. The hex field then shows 0xC8.
    connect(c.spin, &QSpinBox::valueChanged, this, [c](int value) {
        c.slider->setValue(value);
        c.hex->SetValue(static_cast<DWORD>(value));
    });
    return channel;
}

DlgSend_SNV71_4BS::DlgSend_SNV71_4BS(ModulCom& link, CMessageService& messages, QWidget* parent)
    : CLoopSendingDlg(kResourceId, kLoopTimer, link, messages, parent) {
    setWindowTitle(tr("SNV 7x (4BS telegram)"));
    auto* grid = new QGridLayout(this);
    CDialogLayout layout(this, grid);

    AddSenderId(layout, 18, BaseId());
    // Index 0 holds channel 2, so SendTelegram maps m_channels[0] to channel2, [1] to channel1 and
    // [2] to channel0.
    m_channels[0] = MakeChannel(layout, 226, 228, 234, tr("Analog Data IN Chnl 2"));
    m_channels[1] = MakeChannel(layout, 222, 224, 236, tr("Analog Data IN Chnl 1"));
    m_channels[2] = MakeChannel(layout, 217, 231, 232, tr("Analog Data IN Chnl 0"));

    layout.Caption(tr("Module Code 3-0:"));
    // The loop below reads code[0..3], so CheckRow must return at least four boxes; it is given
    // four IDs. Each box starts with the text "0".
    const std::vector<QCheckBox*> code = layout.CheckRow({43, 49, 89, 375}, QStringLiteral("0"));
    for (size_t bit = 0; bit < m_moduleCode.size(); ++bit) {
        QCheckBox* box = code[bit];
        // The caption shows the bit value, "1" when checked and "0" when not.
        connect(box, &QCheckBox::toggled, box,
                [box](bool set) { box->setText(set ? QStringLiteral("1") : QStringLiteral("0")); });
        m_moduleCode[bit] = box;
    }
    // The field is hidden together with its label and set to 0, so the user cannot change the
    // repeater count that SendTelegram reads.
    m_repeater = layout.Hex(330, tr("Repeater (Hex):"), sending::ENumberBase::Hexadecimal, 1);
    m_repeater->SetValue(0);
    m_repeater->hide();
    findChild<QLabel*>(QStringLiteral("label330"))->hide();

    AddSensorDelay(layout, 220, 215);
    AddCountField(layout, 387);
    m_send = layout.Button(326, tr("&Send"));
    AddLoopButtons(layout, 216, 452);

    auto* tips = new CDialogToolTips(kToolTipDelayMs, this);
    tips->Add(&CountField(), tr(kNumberTip));

    connect(m_send, &QPushButton::clicked, this, &DlgSend_SNV71_4BS::SendTelegram);
}

void DlgSend_SNV71_4BS::SendTelegram() {
    sending::SAnalogSensorInput input;
    input.senderId = SenderId().Value();
    input.repeaterCount = static_cast<BYTE>(m_repeater->Value());
    input.channel2 = static_cast<DWORD>(m_channels[0].spin->value());
    input.channel1 = static_cast<DWORD>(m_channels[1].spin->value());
    input.channel0 = static_cast<DWORD>(m_channels[2].spin->value());
    // Index 0 of m_moduleCode is bit 3, and it goes unchanged into moduleCode[0].
    for (size_t bit = 0; bit < m_moduleCode.size(); ++bit)
        input.moduleCode[bit] = m_moduleCode[bit]->isChecked();
    sending::CAnalogSensorTelegram::Build(input, m_telegram);
    if (!Link().SendTelegram(&m_telegram, 1))
        Messages().ShowBox(sending::kCaptionModulSerial, sending::kFailedToSend,
                           EMessageIcon::Warning);
    // Runs after every send, on success and on failure alike.
    m_telegram.clearVar();
}

void DlgSend_SNV71_4BS::LockLoopFields(bool locked) {
    const bool enabled = !locked;
    EnableOwnLoopFields(enabled);
    // The hex displays are read-only already, so only the sliders and spin boxes need disabling.
    for (const SChannel& channel : m_channels) {
        channel.slider->setEnabled(enabled);
        channel.spin->setEnabled(enabled);
    }
    for (QCheckBox* box : m_moduleCode)
        box->setEnabled(enabled);
    m_send->setEnabled(enabled);
}

std::optional<CLoopSender::SStart> DlgSend_SNV71_4BS::LoopStart() {
    return SensorLoopStart();
}
