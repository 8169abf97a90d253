/*
 * Edits a free command frame byte by byte and keeps a named list of saved frames. m_frame holds
 * the bytes being edited, and m_list holds the saved entries built on the settings array. The byte
 * widgets are rebuilt from m_frame whenever its length or contents are replaced: by a length
 * choice, a saved entry selection or a paste. Each user edit copies every field back into m_frame,
 * recomputes the checksum and writes it into the last field. m_rebuilding and m_editing keep
 * programmatic writes from counting as edits. New, Save and Delete update m_list and the list
 * widget together, and m_changed marks unsaved edits for ConfirmClose.
 */
#include "sending/ui/DlgSend_TCTFree.h"

#include "sending/SendingTexts.h"
#include "sending/TctFreeEntry.h"
#include "sending/ui/DialogLayout.h"
#include "sending/ui/TctNameInputDlg.h"

#include "messagebox/MessageService.h"
#include "modulcom/ModulCom.h"
#include "plugins/kit/HexEntryField.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using sending::CTctFreeEntry;
using sending::CTctFreeFrame;

namespace {

// The byte area spans both columns of fields and 11 rows.
constexpr int kByteAreaWidth = 260;
// This works out to 50 + 253 = 303 pixels.
constexpr int kByteAreaHeight = 50 + 11 * 23;

QFont ByteFont() {
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(7);
    return font;
}

} // namespace

DlgSend_TCTFree::DlgSend_TCTFree(ModulCom& link, CMessageService& messages,
                                 CStringArray& savedEntries, QWidget* parent)
    : CReceivingDlg(kResourceId, link, messages, parent), m_entries(savedEntries),
      m_list(savedEntries) {
    setWindowTitle(tr("TCT free"));
    // This default opens a modal name box. SetNamePrompt can replace it.
    m_namePrompt = [this](const std::string& prefill) {
        return CTctNameInputDlg::Ask(prefill, this);
    };

    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);
    auto* group = new QLabel(tr("TCT definition (QLP 2.X protocol):"), this);
    left->addWidget(group);
    m_byteArea = new QWidget(this);
    m_byteArea->setObjectName(QStringLiteral("byteArea"));
    m_byteArea->setFixedSize(kByteAreaWidth, kByteAreaHeight);
    left->addWidget(m_byteArea);
    left->addStretch();

    auto* grid = new QGridLayout;
    columns->addLayout(grid);
    CDialogLayout layout(this, grid);
    m_length = new QComboBox(this);
    layout.Stacked(511,
                   tr("Telegram Length in Bytes                 (inclusive preamble && header):"),
                   m_length);
    // Index i holds length kMinLength + i. SelectLength and OnLengthChosen convert between index
    // and length with this offset.
    for (int n = CTctFreeFrame::kMinLength; n <= CTctFreeFrame::kMaxLength; ++n)
        m_length->addItem(QString::number(n));
    m_saved = new QListWidget(this);
    layout.Stacked(514, tr("Saved TCT messages"), m_saved);
    m_new = layout.Button(517, tr("&New"));
    m_delete = layout.Button(519, tr("&Delete"));
    m_save = layout.Button(518, tr("&Save"));
    m_toClipboard = layout.Button(521, tr("-> Clipboard"));
    m_fromClipboard = layout.Button(522, tr("<- Clipboard"));
    m_clear = layout.Button(520, tr("C&lear Bytes"));
    m_send = layout.Button(523, tr("S&end"));
    m_close = layout.Button(2, tr("&Close"));

    connect(m_length, &QComboBox::currentIndexChanged, this, [this] { OnLengthChosen(); });
    // Choosing another saved entry loads it at once and replaces any unsaved bytes in the fields.
    connect(m_saved, &QListWidget::currentRowChanged, this, [this] { LoadSelectedEntry(); });
    connect(m_new, &QPushButton::clicked, this, &DlgSend_TCTFree::NewEntry);
    connect(m_delete, &QPushButton::clicked, this, &DlgSend_TCTFree::DeleteEntry);
    connect(m_save, &QPushButton::clicked, this, &DlgSend_TCTFree::SaveEntry);
    connect(m_toClipboard, &QPushButton::clicked, this, &DlgSend_TCTFree::CopyToClipboard);
    connect(m_fromClipboard, &QPushButton::clicked, this, &DlgSend_TCTFree::PasteFromClipboard);
    connect(m_clear, &QPushButton::clicked, this, &DlgSend_TCTFree::ClearBytes);
    connect(m_send, &QPushButton::clicked, this, &DlgSend_TCTFree::Send);
    connect(m_close, &QPushButton::clicked, this, &DlgSend_TCTFree::reject);
}

// Returns null for any position outside the current fields, including when no fields exist yet.
CHexEntryField* DlgSend_TCTFree::ByteField(int position) const {
    if (position < 0 || position >= static_cast<int>(m_byteFields.size()))
        return nullptr;
    return m_byteFields[static_cast<size_t>(position)];
}

int DlgSend_TCTFree::SelectedEntry() const {
    return m_saved->currentRow();
}

void DlgSend_TCTFree::SelectLength(int length) {
    // The blocker stops currentIndexChanged, so this does not call OnLengthChosen and resize or
    // rebuild the frame a second time.
    const QSignalBlocker blocker(m_length);
    m_length->setCurrentIndex(length - CTctFreeFrame::kMinLength);
}

void DlgSend_TCTFree::OnOpening() {
    // Edits left unsaved at the last closing were given up then.
    m_changed = false;
    SelectLength(CTctFreeFrame::kInitialLength);
    {
        // Signals are blocked so that filling the list does not load an entry for each added row.
        const QSignalBlocker blocker(m_saved);
        m_saved->clear();
        for (const std::string& name : m_list.Names())
            m_saved->addItem(QString::fromStdString(name));
    }
    // Save needs a selected entry to write into, so it is enabled only when the list is not empty.
    // With no entries, the initial length alone decides the fields.
    if (m_list.Size() > 0) {
        m_save->setEnabled(true);
        {
            const QSignalBlocker blocker(m_saved);
            m_saved->setCurrentRow(0);
        }
        LoadSelectedEntry();
    } else {
        m_save->setEnabled(false);
        OnLengthChosen();
    }
    m_delete->setEnabled(m_list.CanDelete());
}

void DlgSend_TCTFree::LoadSelectedEntry() {
    const int row = SelectedEntry();
    if (row < 0)
        return;
    // The combo box is set after loading so that it shows the loaded frame's length without
    // starting a resize.
    m_frame.Load(m_list.Bytes(static_cast<size_t>(row)));
    SelectLength(m_frame.Length());
    RebuildFields();
}

void DlgSend_TCTFree::OnLengthChosen() {
    m_frame.SetLength(m_length->currentIndex() + CTctFreeFrame::kMinLength);
    RebuildFields();
}

void DlgSend_TCTFree::RebuildFields() {
    // The flag stays set while the new fields get their values, so the textChanged signals from
    // SetValue do not count as edits.
    m_rebuilding = true;
    for (QLabel* label : m_byteLabels)
        delete label;
    for (CHexEntryField* field : m_byteFields)
        delete field;
    m_byteLabels.clear();
    m_byteFields.clear();

    const int length = m_frame.Length();
    const QFont font = ByteFont();
    for (int i = 0; i < length; ++i) {
        const sending::SByteFieldGeometry g = CTctFreeFrame::Geometry(i);
        auto* label =
            new QLabel(QString::fromStdString(CTctFreeFrame::Label(i, length)), m_byteArea);
        label->setObjectName(QStringLiteral("byteLabel%1").arg(i));
        label->setFont(font);
        // The label width counts both edge pixels but the field width does not. Example: left 10
        // and right 40 give a label 31 pixels wide, while the same numbers give a field 30 pixels
        // wide.
        label->setGeometry(g.labelLeft, g.top, g.labelRight - g.labelLeft + 1, g.height);
        auto* field = new CHexEntryField(sending::ENumberBase::Hexadecimal, 4, m_byteArea);
        field->setObjectName(QStringLiteral("byte%1").arg(i));
        field->setFont(font);
        field->setGeometry(g.fieldLeft, g.top, g.fieldRight - g.fieldLeft, g.height);
        field->SetValue(m_frame.Byte(i));
        if (CTctFreeFrame::IsReadOnly(i, length)) {
            field->setReadOnly(true);
            // 0x00BBGGRR 0xD6CBAE: red 174, green 203, blue 214.
            field->setStyleSheet(QStringLiteral("background-color: rgb(174, 203, 214);"));
        } else {
            field->setStyleSheet(QStringLiteral("background-color: white;"));
        }
        // Each field reports its own position, so OnByteEdited knows which field to fix up.
        connect(field, &QLineEdit::textChanged, this, [this, i] { OnByteEdited(i); });
        // Children created after their parent is visible stay hidden until shown.
        label->show();
        field->show();
        m_byteLabels.push_back(label);
        m_byteFields.push_back(field);
    }
    m_rebuilding = false;
    // Focus goes to position 3 when the frame has at least four bytes.
    if (CHexEntryField* org = ByteField(3))
        org->setFocus();
}

void DlgSend_TCTFree::TakeFields() {
    std::vector<BYTE> values;
    values.reserve(m_byteFields.size());
    for (CHexEntryField* field : m_byteFields)
        values.push_back(static_cast<BYTE>(field->Value()));
    m_frame.SetBytes(values);
}

void DlgSend_TCTFree::ShowChecksum() {
    const int last = m_frame.Length() - 1;
    if (CHexEntryField* field = ByteField(last)) {
        // The earlier flag is saved and restored, so a call made during a rebuild leaves the flag
        // set. Writing the checksum does not run OnByteEdited.
        const bool rebuilding = m_rebuilding;
        m_rebuilding = true;
        field->SetValue(m_frame.Byte(last));
        m_rebuilding = rebuilding;
    }
}

void DlgSend_TCTFree::OnByteEdited(int position) {
    // m_editing stops the setText below from starting this handler again.
    if (m_rebuilding || m_editing)
        return;
    m_editing = true;
    m_changed = true;
    TakeFields();
    m_frame.RecomputeChecksum();
    ShowChecksum();
    // An emptied field shows 0; a "0x" being typed is left alone.
    CHexEntryField* field = ByteField(position);
    // Example: a field cleared to "" has the value 0 and is set to "0", but a field holding "0x"
    // is left as it is.
    if (field && field->Value() == 0 && field->text() != QStringLiteral("0") &&
        !field->text().startsWith(QStringLiteral("0x")))
        field->setText(QStringLiteral("0"));
    m_editing = false;
}

void DlgSend_TCTFree::SaveEntry() {
    const int row = SelectedEntry();
    if (row < 0)
        return;
    // Only the selected entry is overwritten. With nothing selected, the edits stay unsaved and
    // the flag stays set.
    m_changed = false;
    TakeFields();
    m_list.Replace(static_cast<size_t>(row), m_frame.Bytes());
}

void DlgSend_TCTFree::NewEntry() {
    // The fields are read first so the new entry stores exactly what is shown. The selected
    // entry's name prefills the prompt.
    TakeFields();
    const int row = SelectedEntry();
    const std::string prefill = row >= 0 ? m_list.Name(static_cast<size_t>(row)) : std::string();
    const std::optional<std::string> name = m_namePrompt(prefill);
    if (!name)
        return;
    // A name that fails the check only brings up a warning and adds nothing.
    if (!CTctFreeEntry::IsStorableName(*name)) {
        Messages().ShowBox(sending::kCaptionTctFree, sending::kTctNameRefused,
                           EMessageIcon::Warning);
        return;
    }
    const size_t index = m_list.Add(*name, m_frame.Bytes());
    {
        // Signals are blocked so selecting the new row does not reload the fields, which already
        // hold its bytes.
        const QSignalBlocker blocker(m_saved);
        m_saved->addItem(QString::fromStdString(*name));
        m_saved->setCurrentRow(static_cast<int>(index));
    }
    // Delete becomes possible once there are two entries, and Save once the first entry exists.
    if (m_list.Size() > 1)
        m_delete->setEnabled(true);
    if (m_list.Size() == 1)
        m_save->setEnabled(true);
}

void DlgSend_TCTFree::DeleteEntry() {
    const int row = SelectedEntry();
    // Remove may refuse, and then neither the list nor the selection changes.
    if (row < 0 || !m_list.Remove(static_cast<size_t>(row)))
        return;
    {
        const QSignalBlocker blocker(m_saved);
        delete m_saved->takeItem(row);
        // After a removal the first row is selected and loaded into the fields.
        m_saved->setCurrentRow(0);
    }
    if (!m_list.CanDelete())
        m_delete->setEnabled(false);
    LoadSelectedEntry();
}

void DlgSend_TCTFree::ClearBytes() {
    // Bytes 0 to 2 keep their fields. Fields from position 3 onward are set to "0" with edit
    // handling suppressed, so m_changed is not set.
    m_rebuilding = true;
    m_frame.ClearBytes();
    for (int i = 3; i < m_frame.Length(); ++i)
        if (CHexEntryField* field = ByteField(i))
            field->setText(QStringLiteral("0"));
    m_rebuilding = false;
}

void DlgSend_TCTFree::CopyToClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // When no clipboard is available, the user gets a warning and nothing is copied.
    if (!clipboard) {
        Messages().ShowBox(sending::kCaptionTctFree, sending::kClipboardNotOpened,
                           EMessageIcon::Warning);
        return;
    }
    clipboard->setText(QString::fromStdString(m_frame.ClipboardText()));
}

void DlgSend_TCTFree::PasteFromClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        Messages().ShowBox(sending::kCaptionTctFree, sending::kClipboardNotOpened,
                           EMessageIcon::Warning);
        return;
    }
    m_frame.ImportClipboard(clipboard->text().toStdString());
    // Rebuilt so the fields show whatever the import put into m_frame, including any new length.
    RebuildFields();
}

void DlgSend_TCTFree::Send() {
    // Fields are not read back here, since OnByteEdited has already copied every edit into
    // m_frame. The link's result is not checked.
    TelegramStructure::BasicTelegram telegram = m_frame.Telegram();
    Link().SendTelegram(&telegram, 1);
}

bool DlgSend_TCTFree::ConfirmClose() {
    if (!m_changed)
        return true;
    // The default answer is No. The dialog closes with unsaved changes only on Yes.
    return Messages().ShowBox(sending::kCaptionQuestion, sending::kUnsavedTctQuestion,
                              EMessageIcon::Question, EMessageButtons::YesNo,
                              EMessageAnswer::No) == EMessageAnswer::Yes;
}
