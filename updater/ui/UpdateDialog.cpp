#include "updater/ui/UpdateDialog.h"

#include "updater/UpdateMessages.h"
#include "updater/UpdateSite.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace updater {

CUpdateDialog::CUpdateDialog(const CUpdateRecord& record, UrlOpener openUrl, QWidget* parent)
    : QDialog(parent), m_openUrl(std::move(openUrl)),
      m_address(QString::fromLocal8Bit(record.url)) {
    setWindowTitle(QString::fromLatin1(CUpdateMessages::UPDATE_WINDOW_CAPTION));

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName("text");
    m_text->setReadOnly(true);
    // The '*' line under the title only lines up in a fixed-pitch face. The desktop's own
    // fixed font is one on every machine, whatever faces are installed; a named face is not
    // (its substitute may be proportional or not flagged as fixed-pitch).
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(TEXT_POINT_SIZE);
    m_text->setFont(font);
    // The text keeps its "\r\n" breaks as the console tool writes them; the field wants '\n'.
    QString text = QString::fromLocal8Bit(CUpdateMessages::UpdateWindowText(record));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(text);

    m_url = new QLineEdit(m_address, this);
    m_url->setObjectName("url");
    m_url->setReadOnly(true);

    m_visit = new QPushButton(QStringLiteral("Visit update site"), this);
    m_visit->setObjectName("visit");
    m_visit->setEnabled(CUpdateSite::CanVisit(record.url));
    m_visit->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName("cancel");
    connect(m_visit, &QPushButton::clicked, this, &CUpdateDialog::Visit);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_visit);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_url);
    layout->addLayout(buttons);
    resize(560, 420);
}

void CUpdateDialog::Visit() {
    // The button is disabled for other addresses; check again so no path opens them.
    if (m_openUrl && CUpdateSite::CanVisit(m_address.toLocal8Bit().toStdString())) {
        m_openUrl(m_address);
    }
}

} // namespace updater
