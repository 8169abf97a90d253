/*
 * Shows and edits the general settings kept in the settings store. The constructor reads an
 * SGeneralSettings from the store, builds the telegram-type boxes, baud list, text fields and
 * autoload box, and registers each under its IDC number. Then it loads the values into them.
 * Values reads the controls back into a new SGeneralSettings. accept asks that object's Problem:
 * any answer is shown and the dialog stays open; otherwise ApplyTo writes every value and the
 * dialog closes. Cancel reaches QDialog::reject and writes nothing.
 */
#include "monitor/ui/SettingsDialog.h"

#include "monitor/MonitorLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CSettingsDialog::CSettingsDialog(CSettingsStore& settings, CMessageService& messages,
                                 QWidget* parent)
    : QDialog(parent), m_settings(settings), m_messages(messages) {
    setWindowTitle(QString::fromLatin1(CAPTION));
    const monitor::SGeneralSettings values = monitor::SGeneralSettings::FromStore(settings);

    auto* types =
        new QGroupBox(QStringLiteral("Show following types of telegrams in log window"), this);
    auto* typesLayout = new QHBoxLayout(types);
    m_trt = new QCheckBox(QStringLiteral("TRT"), types);
    m_rct = new QCheckBox(QStringLiteral("RCT"), types);
    m_tct = new QCheckBox(QStringLiteral("TCT"), types);
    for (QCheckBox* box : {m_trt, m_rct, m_tct})
        typesLayout->addWidget(box);
    m_errors = new QCheckBox(QStringLiteral("Show error messages"), this);

    m_baud = new QComboBox(this);
    // Filled in BAUD_RATES order, so a list index is the same number as the stored baudIndex.
    for (DWORD rate : CMonitorLink::BAUD_RATES)
        m_baud->addItem(QString::number(rate));
    m_separator = new QLineEdit(this);
    // Typing stops at the length SGeneralSettings allows for the separator.
    m_separator->setMaxLength(static_cast<int>(monitor::SGeneralSettings::MAX_SEPARATOR_LENGTH));
    m_logLines = new QLineEdit(this);
    m_statLines = new QLineEdit(this);
    m_autoload = new QCheckBox(this);

    // Each id gets the object name "control<id>" and can be looked up with Control.
    AddControl(IDC_SHOW_TRT, m_trt);
    AddControl(IDC_SHOW_RCT, m_rct);
    AddControl(IDC_SHOW_TCT, m_tct);
    AddControl(IDC_SHOW_ERRORS, m_errors);
    AddControl(IDC_BAUD, m_baud);
    AddControl(IDC_SEPARATOR, m_separator);
    AddControl(IDC_LOG_LINES, m_logLines);
    AddControl(IDC_STAT_LINES, m_statLines);
    AddControl(IDC_AUTOLOAD, m_autoload);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("UART Baud rate (be sure to re-connect):"), m_baud);
    form->addRow(QStringLiteral("Separator used in log file:"), m_separator);
    form->addRow(QStringLiteral("Number of lines showed in Log window:"), m_logLines);
    form->addRow(QStringLiteral("Number of lines showed in Statistical window:"), m_statLines);
    form->addRow(QStringLiteral("Autoload plugins upon startup:"), m_autoload);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through the overridden accept so the values are checked before anything is stored.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSettingsDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(types);
    layout->addWidget(m_errors);
    layout->addLayout(form);
    layout->addWidget(buttons);

    m_trt->setChecked(values.showTRT);
    m_rct->setChecked(values.showRCT);
    m_tct->setChecked(values.showTCT);
    m_errors->setChecked(values.showErrorMessages);
    // An index from a damaged file shows the rate the link would use for it.
    m_baud->setCurrentIndex(values.baudIndex >= 0 && values.baudIndex < m_baud->count()
                                ? values.baudIndex
                                : CMonitorLink::DEFAULT_BAUD_INDEX);
    m_separator->setText(QString::fromStdString(values.separator));
    // Line limits stay text here; whether they are acceptable is left to Problem at OK.
    m_logLines->setText(QString::fromStdString(values.logLines));
    m_statLines->setText(QString::fromStdString(values.statLines));
    m_autoload->setChecked(values.autoloadPlugins);
}

// A second registration of the same id replaces the first widget in the map.
void CSettingsDialog::AddControl(int id, QWidget* widget) {
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    m_controls[id] = widget;
}

// An id never passed to AddControl gives nullptr.
QWidget* CSettingsDialog::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

monitor::SGeneralSettings CSettingsDialog::Values() const {
    monitor::SGeneralSettings values;
    values.showTRT = m_trt->isChecked();
    values.showRCT = m_rct->isChecked();
    values.showTCT = m_tct->isChecked();
    values.showErrorMessages = m_errors->isChecked();
    // The index, not the rate, is what gets stored; it maps back through BAUD_RATES.
    values.baudIndex = m_baud->currentIndex();
    // Texts are taken as typed, spaces included, converted to UTF-8.
    values.separator = m_separator->text().toStdString();
    values.logLines = m_logLines->text().toStdString();
    values.statLines = m_statLines->text().toStdString();
    values.autoloadPlugins = m_autoload->isChecked();
    return values;
}

void CSettingsDialog::accept() {
    const monitor::SGeneralSettings values = Values();
    if (const auto problem = values.Problem()) {
        // No caption; the dialog stays open with everything the user typed.
        m_messages.ShowBox("", *problem, EMessageIcon::Warning);
        return;
    }
    // Reached only when Problem found nothing, so a refused set never reaches the store.
    values.ApplyTo(m_settings);
    QDialog::accept();
}
