/*
 * Builds the SNV72 window and keeps its widgets and a CModuleConfig in step. Sliders, hexadecimal
 * fields and buttons write into the model, and ShowThresholds then rewrites all three views of
 * every threshold from it. The decimal fields are read-only and are what TakeThresholdsFromFields
 * reads before each command. Answers arrive as CPluginTelegramEvent, are decoded by the model in
 * event() and refresh only the view their kind touched.
 */
#include "plugins/moduleconfig/ModuleConfigDlg.h"

#include "plugins/moduleconfig/ModulePicture.h"

#include "plugins/kit/HexEntryField.h"
#include "plugins/kit/PluginTelegramEvent.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

using EAnswerKind = CSensorModuleProtocol::EAnswerKind;
using sending::ENumberBase;

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// m_config keeps a reference to m_messages, so m_messages must be constructed first; that depends
// on the order in which the members are declared.
CModuleConfigDlg::CModuleConfigDlg(CModuleSender& sender, QWidget* parent)
    : QDialog(parent), m_messages(QStringLiteral("Corvane"), this), m_config(sender, m_messages) {
    setWindowTitle(QStringLiteral("Plugin SNV72"));
    setModal(false);
    BuildLayout();
    ConnectActions();
    // ShowThresholds runs after ConnectActions but blocks the slider signals, so the first fill
    // shows the model's zero thresholds without calling back.
    ShowThresholds();
}

CModuleConfigDlg::~CModuleConfigDlg() {
    // The children go after this class's part of the object: a field losing the focus then
    // must not call back into it.
    for (size_t n = 0; n < m_hexFields.size(); ++n) {
        // disconnect(this) drops only the connections whose receiver is this dialog, that is, the
        // lambdas set up for each threshold in ConnectActions.
        m_hexFields[n]->disconnect(this);
        m_sliders[n]->disconnect(this);
    }
}

void CModuleConfigDlg::BuildLayout() {
    m_version = new QLineEdit(this);
    m_version->setObjectName(QStringLiteral("firmwareVersion"));
    m_version->setReadOnly(true);
    m_chipId = new CHexEntryField(ENumberBase::Hexadecimal, 8, this);
    m_chipId->setObjectName(QStringLiteral("chipId"));
    m_chipId->setReadOnly(true);
    QPalette chipPalette = m_chipId->palette();
    chipPalette.setColor(QPalette::Base, QColor(236, 233, 216));
    m_chipId->setPalette(chipPalette);
    // Typing is limited to 6 characters, and WriteManufacturerCode sends the field's parsed Value.
    // A longer code that arrives from the module is still shown in full, because text set by the
    // program is not limited.
    m_manufacturerCode = new CHexEntryField(ENumberBase::Hexadecimal, 6, this);
    m_manufacturerCode->setObjectName(QStringLiteral("manufacturerCode"));

    auto* identity = new QGridLayout;
    identity->addWidget(new QLabel(QStringLiteral("Firmware Version:"), this), 0, 0);
    identity->addWidget(m_version, 0, 1);
    identity->addWidget(new QLabel(QStringLiteral("ID (Hex):"), this), 1, 0);
    identity->addWidget(m_chipId, 1, 1);
    identity->addWidget(new QLabel(QStringLiteral("Manufacturer code (Hex):"), this), 2, 0);
    identity->addWidget(m_manufacturerCode, 2, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(identity, 1);
    top->addWidget(new CModulePicture(this), 0, Qt::AlignTop | Qt::AlignRight);

    auto* group = new QGroupBox(QStringLiteral("A/D Threshold Config"), this);
    auto* rows = new QGridLayout(group);
    rows->addWidget(new QLabel(QStringLiteral("Hex:"), group), 0, 2, Qt::AlignHCenter);
    rows->addWidget(new QLabel(QStringLiteral("Decimal:"), group), 0, 3, Qt::AlignHCenter);
    static const char* const labels[] = {
        "AD converter 0 threshold:", "AD converter 1 threshold:", "AD converter 2 threshold:"};
    for (int i = 0; i < CModuleConfig::THRESHOLD_COUNT; ++i) {
        const auto n = static_cast<size_t>(i);
        auto* slider = new QSlider(Qt::Horizontal, group);
        slider->setObjectName(QStringLiteral("thresholdSlider%1").arg(i));
        slider->setRange(0, CModuleConfig::THRESHOLD_MAX);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(10);
        // Two hexadecimal characters cover 0..FF, the whole threshold range.
        auto* hex = new CHexEntryField(ENumberBase::Hexadecimal, 2, group);
        hex->setObjectName(QStringLiteral("thresholdHex%1").arg(i));
        hex->setAlignment(Qt::AlignCenter);
        auto* decimal = new QLineEdit(group);
        decimal->setObjectName(QStringLiteral("thresholdDecimal%1").arg(i));
        decimal->setReadOnly(true);
        m_sliders[n] = slider;
        m_hexFields[n] = hex;
        m_decimalFields[n] = decimal;
        // AD2 on top, AD0 at the bottom.
        const int row = CModuleConfig::THRESHOLD_COUNT - i;
        rows->addWidget(new QLabel(QString::fromLatin1(labels[n]), group), row, 0);
        rows->addWidget(slider, row, 1);
        rows->addWidget(hex, row, 2);
        rows->addWidget(decimal, row, 3);
    }
    rows->setColumnStretch(1, 1);

    m_read = new QPushButton(QStringLiteral("&Read"), this);
    m_read->setObjectName(QStringLiteral("readButton"));
    m_writeCode = new QPushButton(QStringLiteral("Write &Manufacturer Code"), this);
    m_writeCode->setObjectName(QStringLiteral("writeManufacturerCodeButton"));
    m_writeThresholds = new QPushButton(QStringLiteral("Write &Thresholds"), this);
    m_writeThresholds->setObjectName(QStringLiteral("writeThresholdsButton"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    // Close is the only default button; the others lose autoDefault, so Enter triggers Close and
    // never a command.
    m_close->setDefault(true);
    for (QPushButton* button : {m_read, m_writeCode, m_writeThresholds})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_read, m_writeCode, m_writeThresholds})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void CModuleConfigDlg::ConnectActions() {
    for (int i = 0; i < CModuleConfig::THRESHOLD_COUNT; ++i) {
        const auto n = static_cast<size_t>(i);
        // Any slider change re-reads all three sliders, so a single handler serves every index.
        connect(m_sliders[n], &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
        // editingFinished fires on Enter or on losing focus, so a hex field's text reaches the
        // model only then and not on each keystroke.
        connect(m_hexFields[n], &QLineEdit::editingFinished, this,
                [this, i] { OnHexFieldLeft(i); });
    }
    connect(m_read, &QPushButton::clicked, this, [this] {
        // Each command first reloads the thresholds from the decimal fields, which ShowThresholds
        // keeps equal to the model.
        TakeThresholdsFromFields();
        m_config.Read();
    });
    connect(m_writeThresholds, &QPushButton::clicked, this, [this] {
        TakeThresholdsFromFields();
        m_config.WriteThresholds();
    });
    connect(m_writeCode, &QPushButton::clicked, this, [this] {
        TakeThresholdsFromFields();
        m_config.WriteManufacturerCode(m_manufacturerCode->Value());
    });
    // Close only hides the dialog; the object lives on until it is deleted.
    connect(m_close, &QPushButton::clicked, this, &QDialog::hide);
}

bool CModuleConfigDlg::event(QEvent* event) {
    // Every other event goes to QDialog. A telegram event is always consumed and returns true,
    // even when it holds no telegram.
    if (event->type() != CPluginTelegramEvent::EventType())
        return QDialog::event(event);
    const auto telegram = static_cast<CPluginTelegramEvent*>(event)->TakeTelegram();
    if (!telegram)
        return true;
    // Only the views the answer kind changed are refreshed; write answers already showed their box
    // inside HandleAnswer.
    switch (m_config.HandleAnswer(*telegram)) {
    case EAnswerKind::Identity:
        ShowIdentity();
        break;
    case EAnswerKind::Thresholds:
        ShowThresholds();
        break;
    case EAnswerKind::Version:
        m_version->setText(Text(m_config.FirmwareVersion()));
        break;
    case EAnswerKind::WriteFailed:
    case EAnswerKind::WriteConfirmed:
    case EAnswerKind::Ignored:
        break;
    }
    return true;
}

void CModuleConfigDlg::OnSliderMoved() {
    for (size_t n = 0; n < m_sliders.size(); ++n)
        m_config.SetThresholdFromSlider(static_cast<int>(n), m_sliders[n]->value());
    ShowThresholds();
}

void CModuleConfigDlg::OnHexFieldLeft(int index) {
    // The model parses and clamps the text, and ShowThresholds then writes back the normalised
    // form: "0x1F" reads 31 and shows as "1f".
    m_config.SetThresholdFromHexText(index,
                                     m_hexFields[static_cast<size_t>(index)]->text().toStdString());
    ShowThresholds();
}

void CModuleConfigDlg::TakeThresholdsFromFields() {
    for (size_t n = 0; n < m_decimalFields.size(); ++n)
        m_config.SetThresholdFromDecimalText(static_cast<int>(n),
                                             m_decimalFields[n]->text().toStdString());
}

void CModuleConfigDlg::ShowThresholds() {
    for (size_t n = 0; n < m_sliders.size(); ++n) {
        const int index = static_cast<int>(n);
        // Moving a slider here must not feed back into OnSliderMoved with half-set values.
        const QSignalBlocker block(m_sliders[n]);
        m_sliders[n]->setValue(m_config.Threshold(index));
        // setText on a CHexEntryField bypasses the edit rules, so the lower-case "%x" text appears
        // exactly as formatted.
        m_hexFields[n]->setText(Text(m_config.ThresholdHexText(index)));
        m_decimalFields[n]->setText(Text(m_config.ThresholdDecimalText(index)));
    }
}

void CModuleConfigDlg::ShowIdentity() {
    // Both values come from the model as stored, so they show what the last Identity answer
    // reported.
    m_chipId->setText(Text(m_config.ChipIdText()));
    m_manufacturerCode->setText(Text(m_config.ManufacturerCodeText()));
}
