/*
 * A borderless, non-modal wait box that shows a centred text over its parent's window. It paints
 * at once, because its callers block the event loop until Remove hides it again.
 */
#include "monitor/ui/PleaseWaitWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

CPleaseWaitWindow::CPleaseWaitWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_text(new QLabel(this)) {
    setModal(false);
    // Showing the box does not activate it, so focus stays with the window the user was in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setText(QString::fromLatin1(INITIAL_TEXT));
    m_text->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_text->setMargin(24);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    setMinimumSize(360, 110);
}

void CPleaseWaitWindow::ShowText(const QString& text) {
    m_text->setText(text);
    adjustSize();
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        // Centres the box on the owner's top-level window; adjustSize runs first so that rect()
        // already has the size for the new text.
        move(area.center() - rect().center());
    }
    show();
    raise();
    emit TextShown(text);
    // Paint now: the caller keeps the event loop busy until Remove().
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void CPleaseWaitWindow::Remove() {
    hide();
}

QString CPleaseWaitWindow::Text() const {
    return m_text->text();
}
