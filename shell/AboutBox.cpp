/*
 * Builds the modal about dialog. A grid holds the icon, the bold version and the created, legal,
 * platform and licence labels. Below it come read-only fields for dependencies and the what's-new
 * file. Each text control is stored in m_controls under its id and named "control<id>", so
 * ControlText can read back what the dialog shows. ReadWhatsNew loads the file line by line and
 * normalises line endings.
 */
#include "shell/AboutBox.h"

#include "shell/Artwork.h"
#include "shell/VersionInfo.h"

#include "linkwell/Linkwell.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace {

// Lines longer than this are read in pieces. Each piece gets its own newline, so a long line is
// split in the shown text.
constexpr qint64 MAX_LINE = 65535;

} // namespace

CAboutBox::CAboutBox(const QString& whatsNewPath, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(CAPTION));
    setWindowIcon(artwork::ProgramIcon());

    // Labels are mouse-selectable and wrapped. A repeated id replaces the earlier entry in
    // m_controls.
    const auto addLabel = [this](int id, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("control%1").arg(id));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
        m_controls[id] = label;
        return label;
    };
    const auto addField = [this](int id, const QString& text) {
        auto* field = new QPlainTextEdit(this);
        field->setObjectName(QStringLiteral("control%1").arg(id));
        field->setReadOnly(true);
        field->setPlainText(text);
        m_controls[id] = field;
        return field;
    };

    auto* icon = new QLabel(this);
    icon->setPixmap(artwork::ProgramIcon().pixmap(64, 64));
    QLabel* version = addLabel(IDC_VERSION, QString::fromStdString(CVersionInfo::VersionText()));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);

    auto* head = new QGridLayout;
    // The icon spans column 0 of all five rows, aligned to the top, and column 1 takes the extra
    // width.
    head->addWidget(icon, 0, 0, 5, 1, Qt::AlignTop);
    head->addWidget(version, 0, 1);
    head->addWidget(addLabel(IDC_CREATED, QString::fromStdString(CVersionInfo::CreatedText())), 1,
                    1);
    head->addWidget(addLabel(IDC_LEGAL, QString::fromStdString(CVersionInfo::LegalNoticeText())), 2,
                    1);
    head->addWidget(addLabel(IDC_PLATFORM, QString::fromLatin1(PLATFORM_TEXT)), 3, 1);
    head->addWidget(addLabel(IDC_LICENCE, QString::fromLatin1(LICENCE_TEXT)), 4, 1);
    head->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(new QLabel(QStringLiteral("Dependencies:"), this));
    QPlainTextEdit* dependencies = addField(IDC_DEPENDENCIES, DependenciesText());
    // Limits the dependencies field to about three text lines.
    dependencies->setMaximumHeight(dependencies->fontMetrics().height() * 3);
    layout->addWidget(dependencies);
    layout->addWidget(new QLabel(QStringLiteral("What's new:"), this));
    // A stretch of 1 gives the what's-new field all the spare height.
    layout->addWidget(addField(IDC_WHATS_NEW, ReadWhatsNew(whatsNewPath)), 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(560, 480);
}

// Returns empty text for an unknown id, or for a widget that is neither a label nor a plain text
// field.
QString CAboutBox::ControlText(int id) const {
    const auto it = m_controls.find(id);
    if (it == m_controls.end())
        return {};
    if (const auto* label = qobject_cast<const QLabel*>(it->second))
        return label->text();
    if (const auto* field = qobject_cast<const QPlainTextEdit*>(it->second))
        return field->toPlainText();
    return {};
}

QString CAboutBox::ReadWhatsNew(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty field, with no error shown.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text;
    while (!file.atEnd()) {
        // readLine keeps one place of its size for the terminating zero.
        QByteArray line = file.readLine(MAX_LINE + 1);
        // Stops on a failed read; otherwise an error that never reaches atEnd would loop forever.
        if (line.isEmpty() && file.error() != QFileDevice::NoError)
            break;
        // Strips the newline and then a carriage return, so LF and CRLF endings both become one
        // '\n'. A last line without a newline also gets one.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        text += QString::fromUtf8(line) + QLatin1Char('\n');
    }
    return text;
}

// The library's version and creation text, joined by one space.
QString CAboutBox::DependenciesText() {
    std::string version;
    std::string created;
    CLinkwell::GetVersion(version, created);
    return QString::fromStdString(version + " " + created);
}
