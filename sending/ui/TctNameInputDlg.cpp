/*
 * Builds a modal name prompt: the constructor lays out a question icon, the prompt, an edit field
 * holding the prefilled name and OK/Cancel buttons wired to accept and reject, and Ask runs it
 * with exec and returns the entered text, or no value when the box is not accepted.
 */
#include "sending/ui/TctNameInputDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

CTctNameInputDlg::CTctNameInputDlg(const QString& prefill, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("TCT Free"));
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(size, size));
    // The icon spans rows 0 and 1, so the prompt and the edit field both sit to its right.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(tr("Please enter the new TCT telegram name:"), this), 0, 1);
    m_name = new QLineEdit(prefill, this);
    m_name->setObjectName(QStringLiteral("name"));
    // Selecting the prefilled text lets the first keystroke replace it.
    m_name->selectAll();
    grid->addWidget(m_name, 1, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString CTctNameInputDlg::Name() const {
    return m_name->text();
}

std::optional<std::string> CTctNameInputDlg::Ask(const std::string& prefill, QWidget* parent) {
    CTctNameInputDlg box(QString::fromStdString(prefill), parent);
    // Any result other than Accepted, whether Cancel, Escape or closing the window, gives no name.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.Name().toStdString();
}
