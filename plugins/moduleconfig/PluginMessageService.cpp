/*
 * Shows a message-service message as a modal QMessageBox. The message's icon and button set are
 * mapped to Qt equivalents, its default answer becomes the default button, and the button Qt
 * reports is mapped back to the service's answer. The parent is held through a QPointer, so once
 * the parent is gone the box opens without one.
 */
#include "plugins/moduleconfig/PluginMessageService.h"

#include <QMessageBox>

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
    // Reached only for a value outside the enumeration; the box then shows no icon.
    return QMessageBox::NoIcon;
}

struct SButton {
    QMessageBox::StandardButton qt;
    EMessageAnswer answer;
};

// The plug-in asks only OK questions today; the other sets are mapped so that no message
// is ever shown without its buttons.
std::vector<SButton> Buttons(EMessageButtons buttons) {
    using B = QMessageBox;
    using A = EMessageAnswer;
    switch (buttons) {
    case EMessageButtons::Ok:
        return {{B::Ok, A::Ok}};
    case EMessageButtons::OkCancel:
        return {{B::Ok, A::Ok}, {B::Cancel, A::Cancel}};
    case EMessageButtons::YesNo:
        return {{B::Yes, A::Yes}, {B::No, A::No}};
    case EMessageButtons::YesNoCancel:
        return {{B::Yes, A::Yes}, {B::No, A::No}, {B::Cancel, A::Cancel}};
    case EMessageButtons::RetryCancel:
        return {{B::Retry, A::Retry}, {B::Cancel, A::Cancel}};
    case EMessageButtons::AbortRetryIgnore:
        return {{B::Abort, A::Abort}, {B::Retry, A::Retry}, {B::Ignore, A::Ignore}};
    }
    // A value outside the enumeration still gets a single OK button, so the box can be closed.
    return {{B::Ok, A::Ok}};
}

} // namespace

CPluginMessageService::CPluginMessageService(QWidget* parent) : m_parent(parent) {}

EMessageAnswer CPluginMessageService::Show(const SMessage& message) {
    const QString caption = message.caption.empty() ? QStringLiteral("Corvane")
                                                    : QString::fromStdString(message.caption);
    QMessageBox box(ToQtIcon(message.icon), caption, QString::fromStdString(message.text),
                    QMessageBox::NoButton, m_parent.data());
    // Plain text, so markup-like characters in the message are shown as typed.
    box.setTextFormat(Qt::PlainText);
    const std::vector<SButton> buttons = Buttons(message.buttons);
    QMessageBox::StandardButtons standard;
    for (const SButton& b : buttons)
        standard |= b.qt;
    box.setStandardButtons(standard);
    // If the default answer is not in this button set, no button is made the default here and Qt's
    // own choice stays.
    const EMessageAnswer enter = DefaultAnswer(message);
    for (const SButton& b : buttons)
        if (b.answer == enter)
            box.setDefaultButton(b.qt);
    // exec returns the StandardButton value that was pressed, which is compared with each mapped
    // button.
    const int pressed = box.exec();
    for (const SButton& b : buttons)
        if (b.qt == pressed)
            return b.answer;
    // Closed without a button: the last button is the "get me out" one (Cancel, No, Ignore,
    // or the only OK).
    return buttons.back().answer;
}
