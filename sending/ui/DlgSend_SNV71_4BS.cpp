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
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

using sending::CSendLoop;

namespace {

constexpr int kToolTipDelayMs = 50;
constexpr const char* kNumberTip =
    "How many  telegrams should be automatically sent.\nIf the number is 0, there will be sent "
    "unlimited amount of telegrams till the loop button is not disabled.";

} // namespace

DlgSend_SNV71_4BS::SChannel DlgSend_SNV71_4BS::MakeChannel(CDialogLayout& layout, int sliderId,
                                                           int spinId, int hexId,
                                                           const QString& caption) {
    SChannel channel;
    channel.slider = new QSlider(Qt::Horizontal, this);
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
    connect(c.spin, &QSpinBox::valueChanged, this, [c](int value) {
        c.slider->setValue(value);
        c.hex->SetValue(static_cast<DWORD>(value));
    });
    return channel;
}

DlgSend_SNV71_4BS::DlgSend_SNV71_4BS(ModulCom& link, CMessageService& messages, QWidget* parent)
    : CReceivingDlg(kResourceId, link, messages, parent) {
    setWindowTitle(tr("SNV 7x (4BS telegram)"));
    auto* grid = new QGridLayout(this);
    CDialogLayout layout(this, grid);

    m_senderId = layout.Hex(18, tr("ID (hex):"), sending::ENumberBase::Hexadecimal, 8);
    m_senderId->SetValue(BaseId());
    m_channels[0] = MakeChannel(layout, 226, 228, 234, tr("Analog Data IN Chnl 2"));
    m_channels[1] = MakeChannel(layout, 222, 224, 236, tr("Analog Data IN Chnl 1"));
    m_channels[2] = MakeChannel(layout, 217, 231, 232, tr("Analog Data IN Chnl 0"));

    layout.Caption(tr("Module Code 3-0:"));
    const std::vector<QCheckBox*> code = layout.CheckRow({43, 49, 89, 375}, QStringLiteral("0"));
    for (size_t bit = 0; bit < m_moduleCode.size(); ++bit) {
        QCheckBox* box = code[bit];
        connect(box, &QCheckBox::toggled, box,
                [box](bool set) { box->setText(set ? QStringLiteral("1") : QStringLiteral("0")); });
        m_moduleCode[bit] = box;
    }
    m_repeater = layout.Hex(330, tr("Repeater (Hex):"), sending::ENumberBase::Hexadecimal, 1);
    m_repeater->SetValue(0);
    m_repeater->hide();
    findChild<QLabel*>(QStringLiteral("label330"))->hide();

    layout.Caption(tr("Delay  (100ms -30mins)"));
    m_minutes = layout.Number(220, tr("Minutes (0-30):"), 0);
    m_milliseconds = layout.Number(215, tr("Millisecs (0-59999):"), 1000);
    m_number = layout.Number(387, tr("Number of telegrams  to be sent (0 = unlimited):"), 0);
    m_send = layout.Button(326, tr("&Send"));
    m_loopBox = layout.Check(216, tr("&Loop"));
    m_idRange = layout.Button(452, tr("ID range"));
    m_close = layout.Button(2, tr("&Close"));

    auto* tips = new CDialogToolTips(kToolTipDelayMs, this);
    tips->Add(m_number, tr(kNumberTip));

    connect(m_send, &QPushButton::clicked, this, &DlgSend_SNV71_4BS::SendTelegram);
    m_loopSender.Attach(
        *m_loopBox, {[this](bool locked) { SetLoopFieldsEnabled(!locked); },
                     [this](std::int64_t left) { m_number->SetValue(static_cast<DWORD>(left)); },
                     [this] { SendTelegram(); }, [this] { return LoopStart(); }});
    connect(m_idRange, &QPushButton::clicked, this, &DlgSend_SNV71_4BS::RequestBaseId);
    connect(m_close, &QPushButton::clicked, this, &DlgSend_SNV71_4BS::reject);
}

void DlgSend_SNV71_4BS::SendTelegram() {
    sending::SAnalogSensorInput input;
    input.senderId = m_senderId->Value();
    input.repeaterCount = static_cast<BYTE>(m_repeater->Value());
    input.channel2 = static_cast<DWORD>(m_channels[0].spin->value());
    input.channel1 = static_cast<DWORD>(m_channels[1].spin->value());
    input.channel0 = static_cast<DWORD>(m_channels[2].spin->value());
    for (size_t bit = 0; bit < m_moduleCode.size(); ++bit)
        input.moduleCode[bit] = m_moduleCode[bit]->isChecked();
    sending::CAnalogSensorTelegram::Build(input, m_telegram);
    if (!Link().SendTelegram(&m_telegram, 1))
        Messages().ShowBox(sending::kCaptionModulSerial, sending::kFailedToSend,
                           EMessageIcon::Warning);
    m_telegram.clearVar();
}

void DlgSend_SNV71_4BS::SetLoopFieldsEnabled(bool enabled) {
    m_senderId->setEnabled(enabled);
    for (const SChannel& channel : m_channels) {
        channel.slider->setEnabled(enabled);
        channel.spin->setEnabled(enabled);
    }
    for (QCheckBox* box : m_moduleCode)
        box->setEnabled(enabled);
    m_minutes->setEnabled(enabled);
    m_milliseconds->setEnabled(enabled);
    m_number->setEnabled(enabled);
    m_send->setEnabled(enabled);
}

std::optional<CLoopSender::SStart> DlgSend_SNV71_4BS::LoopStart() {
    const std::int64_t period =
        CSendLoop::SensorPeriod(m_minutes->Value(), m_milliseconds->Value());
    if (!CSendLoop::SensorPeriodAccepted(period)) {
        Messages().ShowBox("", sending::kSensorLoopRefused);
        return std::nullopt;
    }
    return CLoopSender::SStart{m_number->Value(), static_cast<std::uint32_t>(period)};
}

void DlgSend_SNV71_4BS::OnTimer(UINT id) {
    m_loopSender.OnTimer(id);
}

void DlgSend_SNV71_4BS::OnClosing() {
    m_loopSender.Stop();
}

void DlgSend_SNV71_4BS::OnBaseIdReported(DWORD baseId) {
    m_senderId->SetValue(baseId);
}
