/*
 * Builds the profile viewer's window, connects each control to the CProfileViewer it owns and
 * mirrors the viewer's state back into the controls. The constructor gives the message service
 * this window as parent, passes on the fallback folder, builds the controls, starts the viewer and
 * runs a first Refresh. Each user action calls one viewer method and then Refresh. Refresh sets
 * the controls while m_refreshing is true, so the toggled handlers it triggers do not pass the
 * change back. Telegrams arrive as posted events, are taken out and handed to the viewer, with a
 * Refresh only when the viewer reports a change.
 */
#include "plugins/profileviewer/ui/ProfileViewDlg.h"

#include "plugins/profileviewer/ui/ProfilePanel.h"

#include "plugins/kit/HexEntryField.h"
#include "plugins/kit/PluginTelegramEvent.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace {

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The drawing panel's size: 620 x 233 dialog units of the window's 8-point font.
constexpr int PANEL_WIDTH = 930;
constexpr int PANEL_HEIGHT = 379;

} // namespace

CProfileViewDlg::CProfileViewDlg(std::function<bool()> deviceOpen, std::string fallbackFolder)
    : m_messages(QStringLiteral("Readout")), m_viewer(m_messages, std::move(deviceOpen)) {
    setWindowTitle(QStringLiteral("Halvora Equipment Profile View"));
    setModal(false);
    m_messages.SetParent(this);
    m_viewer.SetFallbackFolder(std::move(fallbackFolder));
    BuildControls();
    // Start runs once the controls exist, and the Refresh after it shows whatever state Start
    // produced.
    m_viewer.Start();
    Refresh();
}

void CProfileViewDlg::BuildControls() {
    using EList = CProfileViewer::EList;

    m_chipId = new CHexEntryField(sending::ENumberBase::Hexadecimal, 8, this);
    m_teachIn = new QPushButton(QStringLiteral("Start Teach-In"), this);
    // Checkable, so the button's pressed state can show TeachInArmed, and its toggled signal
    // drives ToggleTeachIn.
    m_teachIn->setCheckable(true);
    m_setProfile = new QPushButton(QStringLiteral("Set profile"), this);
    m_reload = new QPushButton(QStringLiteral("Reload XML"), this);
    // With autoDefault off no button becomes the default, so Enter in a field presses none of
    // them.
    for (QPushButton* button : {m_teachIn, m_setProfile, m_reload})
        button->setAutoDefault(false);
    m_manual = new QRadioButton(QStringLiteral("Manual"), this);
    m_teachInMode = new QRadioButton(QStringLiteral("Teach-In"), this);
    m_fileName = new QLineEdit(this);
    // Each combo has a disabled line edit that shares its grid cell; Refresh shows the combos in
    // manual mode and the edits in teach-in mode.
    for (std::size_t i = 0; i < 3; ++i) {
        m_lists[i] = new QComboBox(this);
        m_lists[i]->setMinimumContentsLength(32);
        m_learnt[i] = new QLineEdit(this);
        m_learnt[i]->setEnabled(false);
        m_learnt[i]->hide();
    }

    auto* profile = new QGroupBox(QStringLiteral("Profile"), this);
    auto* grid = new QGridLayout(profile);
    grid->addWidget(new QLabel(QStringLiteral("ChipID:"), profile), 0, 0);
    grid->addWidget(m_chipId, 0, 1);
    grid->addWidget(m_teachIn, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Mode:"), profile), 1, 0);
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_manual);
    modes->addWidget(m_teachInMode);
    modes->addStretch();
    grid->addLayout(modes, 1, 1);
    const char* labels[] = {"Org:", "Func:", "Type:"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), profile), 2 + i, 0);
        grid->addWidget(m_lists[static_cast<std::size_t>(i)], 2 + i, 1);
        grid->addWidget(m_learnt[static_cast<std::size_t>(i)], 2 + i, 1);
    }
    // Set profile sits in the Type row, beside the last list.
    grid->addWidget(m_setProfile, 4, 2);

    auto* file = new QGroupBox(QStringLiteral("Profiles XML"), this);
    auto* fileRow = new QHBoxLayout(file);
    fileRow->addWidget(new QLabel(QStringLiteral("File:"), file));
    fileRow->addWidget(m_fileName);
    fileRow->addWidget(m_reload);

    auto* top = new QHBoxLayout;
    top->addWidget(profile, 3);
    top->addWidget(file, 2, Qt::AlignTop);

    // Control returns m_panel for one id, and the loop below calls setObjectName on every result,
    // so the panel has to exist first.
    m_panel = new CProfilePanel(m_viewer, this);
    // Each control is named by its window id.
    for (int id :
         {6002, 6009, 1005, 1006, 1007, 1008, 1009, 1010, 6005, 1012, 1013, 1014, 1015, 1016})
        Control(id)->setObjectName(QString::number(id));
    // A fixed panel size and the SetFixedSize constraint make the window exactly as large as its
    // contents, and the user cannot resize it.
    m_panel->setFixedSize(PANEL_WIDTH, PANEL_HEIGHT);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_panel);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // textEdited fires only on user edits, never on setText, so these two handlers need no
    // m_refreshing check.
    connect(m_chipId, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_viewer.SetChipIdText(text.toStdString()); });
    connect(m_fileName, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_viewer.SetFileName(text.toStdString()); });
    // The states are followed, not the clicks: the accessible toggle action changes a state
    // without clicking. Refresh() setting them is no user action.
    connect(m_teachIn, &QPushButton::toggled, this, [this](bool down) {
        if (m_refreshing)
            return;
        m_viewer.ToggleTeachIn(down);
        Refresh();
    });
    connect(m_reload, &QPushButton::clicked, this, [this] {
        m_viewer.ReloadXml();
        Refresh();
    });
    connect(m_setProfile, &QPushButton::clicked, this, [this] {
        m_viewer.SetProfile();
        Refresh();
    });
    connect(m_manual, &QRadioButton::toggled, this, [this](bool on) {
        // Each radio button emits toggled both when it turns off and when it turns on; only the
        // one turning on acts.
        if (m_refreshing || !on)
            return;
        m_viewer.SetTeachInMode(false);
        Refresh();
    });
    connect(m_teachInMode, &QRadioButton::toggled, this, [this](bool on) {
        if (m_refreshing || !on)
            return;
        m_viewer.SetTeachInMode(true);
        Refresh();
    });
    const EList lists[] = {EList::Org, EList::Func, EList::Type};
    for (std::size_t i = 0; i < 3; ++i) {
        const EList list = lists[i];
        // activated fires only on a user choice. Refresh(false) refills the lists without
        // repainting the panel.
        connect(m_lists[i], &QComboBox::activated, this, [this, list](int position) {
            m_viewer.Choose(list, position);
            Refresh(false);
        });
    }
}

// The blocker stops clear, addItem and setCurrentIndex from emitting signals while the list is
// rebuilt. The index from Chosen is set unchanged, and -1 leaves nothing selected.
void CProfileViewDlg::FillCombo(QComboBox& combo, CProfileViewer::EList list) {
    const QSignalBlocker blocker(combo);
    combo.clear();
    for (const SProfileListEntry& entry : m_viewer.Entries(list))
        combo.addItem(Text(entry.text));
    combo.setCurrentIndex(m_viewer.Chosen(list));
}

void CProfileViewDlg::Refresh(bool redraw) {
    using EList = CProfileViewer::EList;
    // The rollback sets m_refreshing for this call and restores its earlier value on every return,
    // so the handlers ignore the setChecked calls below.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const bool teachIn = m_viewer.TeachInMode();
    m_manual->setChecked(!teachIn);
    m_teachInMode->setChecked(teachIn);
    // Text is replaced only when it differs, so a field the user is typing in keeps its cursor
    // when the viewer echoes the same text.
    if (m_chipId->text() != Text(m_viewer.ChipIdText()))
        m_chipId->setText(Text(m_viewer.ChipIdText()));
    if (m_fileName->text() != Text(m_viewer.FileName()))
        m_fileName->setText(Text(m_viewer.FileName()));
    m_teachIn->setChecked(m_viewer.TeachInArmed());
    m_teachIn->setText(Text(m_viewer.TeachInButtonText()));
    // Manual mode enables the chip id and Set profile; teach-in mode enables only the teach-in
    // button.
    m_chipId->setEnabled(!teachIn);
    m_setProfile->setEnabled(!teachIn);
    m_teachIn->setEnabled(teachIn);
    FillCombo(*m_lists[0], EList::Org);
    FillCombo(*m_lists[1], EList::Func);
    FillCombo(*m_lists[2], EList::Type);
    for (std::size_t i = 0; i < 3; ++i) {
        m_lists[i]->setVisible(!teachIn);
        m_learnt[i]->setVisible(teachIn);
        // The learnt texts are refreshed in both modes, even while their fields are hidden.
        m_learnt[i]->setText(Text(m_viewer.LearntFields()[i]));
    }
    if (redraw)
        m_panel->Changed();
}

// Ids 1007 to 1009 and 1014 to 1016 map to indices 0 to 2 by subtracting the first id of each
// group; an unknown id gives nullptr.
QWidget* CProfileViewDlg::Control(int id) const {
    switch (id) {
    case 6002:
        return m_panel;
    case 6009:
        return m_chipId;
    case 1005:
        return m_teachIn;
    case 1006:
        return m_reload;
    case 1007:
    case 1008:
    case 1009:
        return m_lists[static_cast<std::size_t>(id - 1007)];
    case 1010:
        return m_setProfile;
    case 6005:
        return m_fileName;
    case 1012:
        return m_manual;
    case 1013:
        return m_teachInMode;
    case 1014:
    case 1015:
    case 1016:
        return m_learnt[static_cast<std::size_t>(id - 1014)];
    default:
        return nullptr;
    }
}

bool CProfileViewDlg::event(QEvent* event) {
    // Only the plug-in's telegram event type is handled here; every other event goes to QDialog.
    if (event->type() != CPluginTelegramEvent::EventType())
        return QDialog::event(event);
    // The event owns the copy until it is taken; taken, it goes at the end of this scope.
    const auto telegram = static_cast<CPluginTelegramEvent*>(event)->TakeTelegram();
    // A null result is skipped, and the event counts as handled either way.
    if (telegram && m_viewer.HandleTelegram(*telegram))
        Refresh();
    return true;
}

void CProfileViewDlg::keyPressEvent(QKeyEvent* event) {
    // Enter belongs to the fields, not to closing the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
