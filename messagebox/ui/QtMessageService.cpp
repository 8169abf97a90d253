#include "messagebox/ui/QtMessageService.h"

#include <QMessageBox>

#include <utility>

namespace {

QMessageBox::Icon ToQtIcon(EMessageIcon icon) {
    switch (icon) {
    case EMessageIcon::None:
        return QMessageBox::NoIcon;
    case EMessageIcon::Information:
        return QMessageBox::Information;
    case EMessageIcon::Warning:
        return QMessageBox::Warning;
    case EMessageIcon::Error:
        return QMessageBox::Critical;
    case EMessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQtButtons(EMessageButtons buttons) {
    switch (buttons) {
    case EMessageButtons::Ok:
        return QMessageBox::Ok;
    case EMessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case EMessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case EMessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case EMessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case EMessageButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton ToQtButton(EMessageAnswer answer) {
    switch (answer) {
    case EMessageAnswer::Ok:
        return QMessageBox::Ok;
    case EMessageAnswer::Cancel:
        return QMessageBox::Cancel;
    case EMessageAnswer::Yes:
        return QMessageBox::Yes;
    case EMessageAnswer::No:
        return QMessageBox::No;
    case EMessageAnswer::Retry:
        return QMessageBox::Retry;
    case EMessageAnswer::Abort:
        return QMessageBox::Abort;
    case EMessageAnswer::Ignore:
        return QMessageBox::Ignore;
    }
    return QMessageBox::NoButton;
}

// The answer of a box closed without a button press (Escape, window closed).
EMessageAnswer ClosedAnswer(EMessageButtons buttons) {
    switch (buttons) {
    case EMessageButtons::Ok:
        return EMessageAnswer::Ok;
    case EMessageButtons::OkCancel:
    case EMessageButtons::YesNoCancel:
    case EMessageButtons::RetryCancel:
        return EMessageAnswer::Cancel;
    case EMessageButtons::YesNo:
        return EMessageAnswer::No;
    case EMessageButtons::AbortRetryIgnore:
        return EMessageAnswer::Abort;
    }
    return EMessageAnswer::Ok;
}

std::optional<EMessageAnswer> FromQtButton(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return EMessageAnswer::Ok;
    case QMessageBox::Cancel:
        return EMessageAnswer::Cancel;
    case QMessageBox::Yes:
        return EMessageAnswer::Yes;
    case QMessageBox::No:
        return EMessageAnswer::No;
    case QMessageBox::Retry:
        return EMessageAnswer::Retry;
    case QMessageBox::Abort:
        return EMessageAnswer::Abort;
    case QMessageBox::Ignore:
        return EMessageAnswer::Ignore;
    default:
        return std::nullopt;
    }
}

} // namespace

CQtMessageService::CQtMessageService(QString programName, QWidget* parent)
    : m_programName(std::move(programName)), m_parent(parent) {}

void CQtMessageService::SetParent(QWidget* parent) {
    m_parent = parent;
}

EMessageAnswer CQtMessageService::Show(const SMessage& message) {
    const QString caption =
        message.caption.empty() ? m_programName : QString::fromStdString(message.caption);
    QMessageBox box(ToQtIcon(message.icon), caption, QString::fromStdString(message.text),
                    ToQtButtons(message.buttons), m_parent.data());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(ToQtButton(DefaultAnswer(message)));
    const std::optional<EMessageAnswer> answer = FromQtButton(box.exec());
    return answer ? *answer : ClosedAnswer(message.buttons);
}
