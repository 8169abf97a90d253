/*
 * Edits a radio telegram of a selectable type in a fixed set of hexadecimal fields and shows the
 * serial frame it will send. m_frame holds the type and the field values. Changing the type or
 * clearing rewrites every field and label from m_frame through ShowFields, and editing a field
 * writes the value back and refreshes the preview. Single and loop sends both build the telegram
 * from m_frame, so what is sent matches the preview. m_loopSender runs the loop from timer
 * callbacks, locks the loop fields while running and counts down the number field.
 */
#include "sending/ui/DlgSend_TelTypes.h"

#include "sending/SendingTexts.h"
#include "sending/ui/DialogLayout.h"

#include "messagebox/MessageService.h"
#include "modulcom/ModulCom.h"
#include "plugins/kit/HexEntryField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

using sending::CSendLoop;
using sending::CTrtFreeFrame;

CDlgSend_TelTypes::CDlgSend_TelTypes(ModulCom& link, CMessageService& messages, QWidget* parent)
    : CReceivingDlg(kResourceId, link, messages, parent) {
    setWindowTitle(tr("Send telegram"));
    auto* grid = new QGridLayout(this);
    CDialogLayout layout(this, grid);

    m_type = layout.Combo(405, tr("Type:"));
    for (const std::string& name : CTrtFreeFrame::TypeNames())
        m_type->addItem(QString::fromStdString(name));
    // The RPS labels only serve as the first captions; ShowFields replaces them for each type.
    const auto labels = CTrtFreeFrame::Labels(CTrtFreeFrame::RPS);
    for (int k = 0; k < CTrtFreeFrame::kFieldCount; ++k) {
        // The status field has a fixed caption, so no label pointer is kept for it.
        const bool status = k == CTrtFreeFrame::kStatusField;
        // Field k gets ID 408 + k, and the layout names its label "label<id>", which findChild
        // uses.
        const int id = 408 + k;
        m_fields[static_cast<size_t>(k)] = layout.Hex(
            id, status ? tr("Status:") : QString::fromStdString(labels[static_cast<size_t>(k)]),
            sending::ENumberBase::Hexadecimal, 2);
        if (!status)
            m_labels[static_cast<size_t>(k)] =
                findChild<QLabel*>(QStringLiteral("label%1").arg(id));
        connect(m_fields[static_cast<size_t>(k)], &QLineEdit::textChanged, this,
                [this, k] { OnFieldEdited(k); });
    }
    layout.Caption(tr("Telegram to send (serial format):"));
    m_preview = new QLabel(this);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(9);
    courier.setStyleHint(QFont::Monospace);
    m_preview->setFont(courier);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The preview text can be selected with the mouse for copying.
    layout.Row(m_preview, 441);
    m_period = layout.Hex(434, tr("Period-Time [ms]:"), sending::ENumberBase::Decimal, 8);
    m_number = layout.Hex(435, tr("Number of telegrams  to be sent (0 = unlimited):"),
                          sending::ENumberBase::Decimal, 8);
    m_loopBox = layout.Check(436, tr("&Loop"));
    m_send = layout.Button(447, tr("&Send"));
    m_clear = layout.Button(448, tr("&Clear edit boxes"));
    m_idRange = layout.Hex(455, tr("ID range (hex):"), sending::ENumberBase::Hexadecimal, 8);
    // Read-only: OnBaseIdReported fills it after "Load ID range" asks for the base ID.
    m_idRange->setReadOnly(true);
    m_loadIdRange = layout.Button(456, tr("Load ID range"));
    m_cancel = layout.Button(2, tr("Cancel"));

    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
    // The callbacks, in order: lock or unlock the loop fields, show the count still to send, send
    // one telegram, and check the inputs before a start.
    m_loopSender.Attach(
        *m_loopBox, {[this](bool locked) { SetLoopFieldsEnabled(!locked); },
                     [this](std::int64_t left) { m_number->SetValue(static_cast<DWORD>(left)); },
                     [this] { SendTelegram(); }, [this] { return LoopStart(); }});
    connect(m_send, &QPushButton::clicked, this, &CDlgSend_TelTypes::SendTelegram);
    connect(m_clear, &QPushButton::clicked, this, &CDlgSend_TelTypes::ClearEditBoxes);
    connect(m_loadIdRange, &QPushButton::clicked, this, &CDlgSend_TelTypes::RequestBaseId);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgSend_TelTypes::reject);
}

QString CDlgSend_TelTypes::PreviewText() const {
    return m_preview->text();
}

void CDlgSend_TelTypes::OnOpening() {
    // Every opening restores the default period and a count of 0, which means unlimited. It shows
    // ffffffff until a base ID is reported and stops any loop still running.
    m_period->SetValue(static_cast<DWORD>(CSendLoop::kDefaultPeriodMs));
    m_number->SetValue(0);
    m_idRange->setText(QStringLiteral("ffffffff"));
    m_loopSender.Stop();
    m_frame.Reset();
    {
        // With signals blocked, OnTypeChanged is called explicitly below, so it runs even when the
        // index was already RPS and no signal would fire.
        const QSignalBlocker blocker(m_type);
        m_type->setCurrentIndex(CTrtFreeFrame::RPS);
    }
    OnTypeChanged();
}

void CDlgSend_TelTypes::ShowFields() {
    // While set, OnFieldEdited ignores the textChanged signals from SetValue, so writing m_frame's
    // values does not write them back.
    m_showing = true;
    const auto labels = CTrtFreeFrame::Labels(m_frame.Type());
    const auto editable = CTrtFreeFrame::Editable(m_frame.Type());
    for (size_t k = 0; k < m_fields.size(); ++k) {
        m_fields[k]->SetValue(m_frame.Field(static_cast<int>(k)));
        // Fields that the type does not use are disabled.
        m_fields[k]->setEnabled(editable[k]);
    }
    for (size_t k = 0; k < m_labels.size(); ++k)
        m_labels[k]->setText(QString::fromStdString(labels[k]));
    m_showing = false;
}

void CDlgSend_TelTypes::OnTypeChanged() {
    m_frame.SetType(m_type->currentIndex());
    ShowFields();
    RefreshPreview();
}

void CDlgSend_TelTypes::OnFieldEdited(int field) {
    if (m_showing)
        return;
    // The value is cut to its low byte before it is stored.
    m_frame.SetField(field, static_cast<BYTE>(m_fields[static_cast<size_t>(field)]->Value()));
    RefreshPreview();
}

void CDlgSend_TelTypes::RefreshPreview() {
    m_preview->setText(QString::fromStdString(m_frame.Preview()));
}

void CDlgSend_TelTypes::ClearEditBoxes() {
    m_frame.Clear();
    ShowFields();
    RefreshPreview();
}

void CDlgSend_TelTypes::SendTelegram() {
    // The same m_frame that drives the preview is built here. The link's result is not checked.
    TelegramStructure::BasicTelegram telegram = m_frame.Build();
    Link().SendTelegram(&telegram, 1);
}

void CDlgSend_TelTypes::SetLoopFieldsEnabled(bool enabled) {
    m_period->setEnabled(enabled);
    m_number->setEnabled(enabled);
    m_send->setEnabled(enabled);
}

std::optional<CLoopSender::SStart> CDlgSend_TelTypes::LoopStart() {
    // A period the loop refuses brings a message and resets the field to the default, and the loop
    // does not start.
    const auto period = static_cast<std::int32_t>(m_period->Value());
    if (!CSendLoop::CommandPeriodAccepted(period)) {
        Messages().ShowBox("", sending::kLoopPeriodRefused);
        m_period->SetValue(static_cast<DWORD>(CSendLoop::kDefaultPeriodMs));
        return std::nullopt;
    }
    // The number field goes in as the count, with 0 meaning unlimited as its caption says.
    return CLoopSender::SStart{static_cast<std::int32_t>(m_number->Value()),
                               static_cast<std::uint32_t>(period)};
}

void CDlgSend_TelTypes::OnTimer(UINT id) {
    // Timer events are forwarded so the loop sender can react to its own timer ID.
    m_loopSender.OnTimer(id);
}

void CDlgSend_TelTypes::OnClosing() {
    // Closing stops the loop so no timer keeps sending after the dialog is gone.
    m_loopSender.Stop();
}

void CDlgSend_TelTypes::OnBaseIdReported(DWORD baseId) {
    m_idRange->SetValue(baseId);
}
