#include "tools/pokeline/PokelineWindow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

CPokelineWindow::CPokelineWindow(monitor::IDesktopWindows& windows, QWidget* parent)
    : QWidget(parent), m_windows(windows), m_time([] {
          return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
      }) {
    setWindowTitle(QString::fromLatin1(TITLE));

    m_poke = new QPushButton(QString::fromLatin1(POKE_TEXT), this);
    // A click by window handle presses the default button.
    m_poke->setDefault(true);
    m_poke->setAutoDefault(true);
    m_count = new QLabel(QString::fromStdString(m_state.CountText()), this);
    m_last = new QLabel(QString::fromStdString(m_state.LastText()), this);
    connect(m_poke, &QPushButton::clicked, this, &CPokelineWindow::OnPoke);

    auto* sendBox = new QGroupBox(QStringLiteral("Send a click to another window"), this);
    m_title = new QLineEdit(sendBox);
    m_button = new QLineEdit(sendBox);
    m_send = new QPushButton(QStringLiteral("&Send click"), sendBox);
    m_send->setAutoDefault(false);
    m_result = new QLabel(sendBox);
    m_result->setWordWrap(true);
    connect(m_send, &QPushButton::clicked, this, &CPokelineWindow::OnSend);
    auto* form = new QFormLayout(sendBox);
    form->addRow(QStringLiteral("Window title:"), m_title);
    form->addRow(QStringLiteral("Button name:"), m_button);
    form->addRow(m_send);
    form->addRow(m_result);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_poke);
    layout->addWidget(m_count);
    layout->addWidget(m_last);
    layout->addWidget(sendBox);
}

void CPokelineWindow::OnPoke() {
    m_state.Poke(m_time());
    m_count->setText(QString::fromStdString(m_state.CountText()));
    m_last->setText(QString::fromStdString(m_state.LastText()));
    emit Poked(m_state.Clicks());
}

void CPokelineWindow::OnSend() {
    m_result->setText(QString::fromStdString(CPokeline::SendClick(
        m_windows, m_title->text().toStdString(), m_button->text().toStdString())));
}
