/*
 * Shows a CSitePublishOptions as one checkbox and five line edits and writes the form back into
 * it. TakeFields copies every widget into the options. UpdateEnables calls it and asks the options
 * which fields to enable; it runs whenever the checkbox is toggled or the address is edited.
 * accept also calls it, but closes the dialog only when the options report no problem; otherwise
 * it shows the problem and stays open.
 */
#include "site/publish/ui/SitePublishDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Every line edit starts with its stored text and the same minimum width, so addresses and file
// paths stay readable.
QLineEdit* Edit(const std::string& text, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setMinimumWidth(320);
    return edit;
}

} // namespace

CSitePublishDlg::CSitePublishDlg(CSettingsStore& settings, CMessageService& messages,
                                 QWidget* parent)
    : QDialog(parent), m_messages(messages), m_options(settings) {
    setWindowTitle(QString::fromLatin1(TITLE));
    m_enabled = new QCheckBox(QStringLiteral("Publish received telegrams to the site"), this);
    m_enabled->setChecked(m_options.enabled);
    m_address = Edit(m_options.address, this);
    m_address->setPlaceholderText(QStringLiteral("mqtt://host:1883/site-name"));
    m_receiver = Edit(m_options.receiver, this);
    m_receiver->setPlaceholderText(
        QString::fromStdString(site::CSitePublishOptions::DefaultReceiver()));
    m_caFile = Edit(m_options.caFile, this);
    m_caFile->setPlaceholderText(QStringLiteral("the system's certificates"));
    m_queueLimit = Edit(m_options.queueLimitText, this);
    m_credentials = Edit(m_options.credentialsFile, this);
    m_credentials->setPlaceholderText(QStringLiteral("none, or from the environment"));

    auto* form = new QFormLayout;
    form->addRow(m_enabled);
    form->addRow(QStringLiteral("Site address:"), m_address);
    form->addRow(QStringLiteral("Receiver name:"), m_receiver);
    form->addRow(QStringLiteral("CA file (mqtts):"), m_caFile);
    form->addRow(QStringLiteral("Queue bound (telegrams):"), m_queueLimit);
    form->addRow(QStringLiteral("Credentials file:"), m_credentials);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSitePublishDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSitePublishDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected only after every edit exists, because UpdateEnables reads all of them; the
    // setChecked above ran before this connection, so it triggered nothing.
    connect(m_enabled, &QCheckBox::toggled, this, &CSitePublishDlg::UpdateEnables);
    connect(m_address, &QLineEdit::textChanged, this, &CSitePublishDlg::UpdateEnables);
    // Sets the first enabling from the stored values, since no signal has fired yet.
    UpdateEnables();
}

void CSitePublishDlg::TakeFields() {
    m_options.enabled = m_enabled->isChecked();
    m_options.address = m_address->text().toStdString();
    m_options.receiver = m_receiver->text().toStdString();
    m_options.caFile = m_caFile->text().toStdString();
    m_options.queueLimitText = m_queueLimit->text().toStdString();
    m_options.credentialsFile = m_credentials->text().toStdString();
}

// The dialog's options take the unconfirmed field text first, so Enables judges what is on screen
// rather than what was stored.
void CSitePublishDlg::UpdateEnables() {
    TakeFields();
    const site::SitePublishEnables enables = m_options.Enables();
    for (QLineEdit* edit : {m_address, m_receiver, m_queueLimit, m_credentials})
        edit->setEnabled(enables.fields);
    m_caFile->setEnabled(enables.caFile);
}

void CSitePublishDlg::accept() {
    TakeFields();
    // Accept returns a problem text when it refuses the fields; the message box shows it, and the
    // return keeps the dialog open with the user's input.
    if (const auto problem = m_options.Accept()) {
        m_messages.ShowBox(site::CSitePublishOptions::CAPTION, *problem, EMessageIcon::Warning);
        return;
    }
    QDialog::accept();
}
