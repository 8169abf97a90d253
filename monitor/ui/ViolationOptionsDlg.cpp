/*
 * Builds the violation options dialog over a CViolationOptions read from the settings store. The
 * constructor creates the action switches, the click target group and its buttons, registers each
 * under its IDC number and loads the options into them. It then connects the click switch and the
 * title radio so each change goes to m_options and refreshes the enabled controls. ReadEdits
 * copies boxes and edits into m_options; TestClick and done call it before using the options. done
 * runs on OK and Cancel alike: it calls Accept only on OK and Close every time.
 */
#include "monitor/ui/ViolationOptionsDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Casts without a check; these helpers are used only on ids the constructor registered as check
// boxes (Check) or line edits (Edit).
QCheckBox* Check(QWidget* control) {
    return static_cast<QCheckBox*>(control);
}
QLineEdit* Edit(QWidget* control) {
    return static_cast<QLineEdit*>(control);
}

} // namespace

CViolationOptionsDlg::CViolationOptionsDlg(CSettingsStore& settings,
                                           monitor::CViolationHandler& handler,
                                           monitor::IMonitorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_options(settings), m_handler(handler), m_dialogs(dialogs),
      m_start(&CViolationOptionsDlg::StartDetached) {
    setWindowTitle(QString::fromLatin1(TITLE));

    auto* addLog = new QCheckBox(QStringLiteral("Add entry to log file"), this);
    auto* dtr =
        new QCheckBox(QStringLiteral("Trigger ON the DTR  line (need receiving restart)"), this);
    auto* click = new QCheckBox(QStringLiteral("Send Click message to a window"), this);
    auto* beep = new QCheckBox(QStringLiteral("Beep sound card or PC speaker"), this);
    AddControl(IDC_ADD_LOG, addLog);
    AddControl(IDC_TRIGGER_DTR, dtr);
    AddControl(IDC_SEND_CLICK, click);
    AddControl(IDC_BEEP, beep);

    auto* target = new QGroupBox(this);
    auto* fromTitle = new QRadioButton(QStringLiteral("Target Window Title:"), target);
    auto* fromHandle = new QRadioButton(QStringLiteral("From Handle (hex):"), target);
    auto* title = new QLineEdit(target);
    auto* buttonLabel = new QLabel(QStringLiteral("Button name:"), target);
    auto* button = new QLineEdit(target);
    auto* handle = new QLineEdit(target);
    // Hexadecimal only, with an optional "0x" in front; 32 bits at most.
    handle->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*(0[xX])?[0-9A-Fa-f]{0,8}\\s*")), handle));
    auto* start = new QPushButton(QStringLiteral("Start message sender"), target);
    auto* test = new QPushButton(QStringLiteral("Test click message"), target);
    AddControl(IDC_FROM_TITLE, fromTitle);
    AddControl(IDC_FROM_HANDLE, fromHandle);
    AddControl(IDC_WINDOW_TITLE, title);
    AddControl(IDC_BUTTON_LABEL, buttonLabel);
    AddControl(IDC_BUTTON_NAME, button);
    AddControl(IDC_HANDLE, handle);
    AddControl(IDC_START_SENDER, start);
    AddControl(IDC_TEST_CLICK, test);

    auto* grid = new QGridLayout(target);
    grid->addWidget(fromTitle, 0, 0);
    grid->addWidget(title, 0, 1);
    grid->addWidget(buttonLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(button, 1, 1);
    grid->addWidget(fromHandle, 2, 0);
    grid->addWidget(handle, 2, 1);
    grid->addWidget(start, 3, 0);
    grid->addWidget(test, 3, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept and reject both end in the overridden done, which stores the options.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(addLog);
    layout->addWidget(dtr);
    layout->addWidget(click);
    layout->addWidget(target);
    layout->addWidget(beep);
    layout->addWidget(buttons);

    addLog->setChecked(m_options.addLog);
    dtr->setChecked(m_options.triggerDtr);
    click->setChecked(m_options.sendClick);
    beep->setChecked(m_options.beep);
    (m_options.FromTitle() ? fromTitle : fromHandle)->setChecked(true);
    title->setText(QString::fromStdString(m_options.windowTitle));
    button->setText(QString::fromStdString(m_options.windowButton));
    handle->setText(QString::fromStdString(m_options.handleText));
    // Values were loaded before the connects below, so loading itself calls neither SetSendClick
    // nor SetFromTitle.
    UpdateEnables();

    connect(click, &QCheckBox::toggled, this, [this](bool on) {
        m_options.SetSendClick(on);
        UpdateEnables();
    });
    // Only the title radio is connected: checking From Handle unchecks it, so this handler sees
    // both changes.
    connect(fromTitle, &QRadioButton::toggled, this, [this](bool on) {
        m_options.SetFromTitle(on);
        UpdateEnables();
    });
    connect(start, &QPushButton::clicked, this, &CViolationOptionsDlg::StartSender);
    connect(test, &QPushButton::clicked, this, &CViolationOptionsDlg::TestClick);
}

bool CViolationOptionsDlg::StartDetached(const std::string& program) {
    // Runs the program with no arguments, not through a shell; the result tells whether it
    // started.
    return QProcess::startDetached(QString::fromStdString(program), {});
}

std::string CViolationOptionsDlg::SenderPath() {
    // The sender tool is expected beside the running program, named "pokeline".
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/pokeline")).toStdString();
}

void CViolationOptionsDlg::AddControl(int id, QWidget* widget) {
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    m_controls[id] = widget;
}

QWidget* CViolationOptionsDlg::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// The test button also stays disabled while a test click is still waiting for its result.
void CViolationOptionsDlg::UpdateEnables() {
    const monitor::ViolationOptionEnables e = m_options.Enables();
    Control(IDC_FROM_TITLE)->setEnabled(e.modeRadios);
    Control(IDC_FROM_HANDLE)->setEnabled(e.modeRadios);
    Control(IDC_TEST_CLICK)->setEnabled(e.testClick && !m_clickTesting);
    Control(IDC_WINDOW_TITLE)->setEnabled(e.titleEdit);
    Control(IDC_BUTTON_NAME)->setEnabled(e.buttonEdit);
    Control(IDC_BUTTON_LABEL)->setEnabled(e.buttonEdit);
    Control(IDC_HANDLE)->setEnabled(e.handleEdit);
}

// The mode radios are not read here; their state reaches m_options through SetFromTitle when
// toggled.
void CViolationOptionsDlg::ReadEdits() {
    m_options.addLog = Check(Control(IDC_ADD_LOG))->isChecked();
    m_options.triggerDtr = Check(Control(IDC_TRIGGER_DTR))->isChecked();
    m_options.sendClick = Check(Control(IDC_SEND_CLICK))->isChecked();
    m_options.beep = Check(Control(IDC_BEEP))->isChecked();
    m_options.windowTitle = Edit(Control(IDC_WINDOW_TITLE))->text().toStdString();
    m_options.windowButton = Edit(Control(IDC_BUTTON_NAME))->text().toStdString();
    m_options.handleText = Edit(Control(IDC_HANDLE))->text().toStdString();
}

void CViolationOptionsDlg::StartSender() {
    const std::string program = SenderPath();
    // On failure the message names the full path that was tried.
    if (!m_start(program))
        m_dialogs.ShowMessage("The message sender '" + program + "' could not be started!",
                              monitor::kProgramName, monitor::MessageIcon::Warning);
}

void CViolationOptionsDlg::TestClick() {
    ReadEdits();
    // One test at a time: the button comes back when the click has been sent or found
    // missing (the dialog may be gone by then).
    m_clickTesting = true;
    UpdateEnables();
    // The result flag is ignored; the QPointer turns null once the dialog is destroyed, so a late
    // callback touches nothing.
    m_handler.TestClick(m_options.Current(), m_dialogs,
                        [self = QPointer<CViolationOptionsDlg>(this)](bool) {
                            CViolationOptionsDlg* dlg = self.data();
                            if (dlg == nullptr)
                                return;
                            dlg->m_clickTesting = false;
                            dlg->UpdateEnables();
                        });
}

void CViolationOptionsDlg::done(int result) {
    // Typed text is read even on Cancel, because Close stores the target either way; Accept runs
    // only on OK.
    ReadEdits();
    if (result == QDialog::Accepted)
        m_options.Accept();
    m_options.Close();
    QDialog::done(result);
}
