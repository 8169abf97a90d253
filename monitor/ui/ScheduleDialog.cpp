/*
 * Builds the receiving timer dialog over the schedule and lets the schedule judge the chosen
 * moment. The constructor limits the calendar to the schedule's first and last day and fills hour
 * and minute lists whose index is the value shown. It then preselects the schedule's DialogStart
 * moment. accept sends day, hour and minute to Check: a refusal is shown as a warning and the
 * dialog stays open, while an acceptance is kept in m_verdict before the dialog closes.
 */
#include "monitor/ui/ScheduleDialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDate ToQDate(const monitor::CReceivingSchedule::SDate& day) {
    return {day.year, day.month, day.day};
}

// Items run from "00" to count-1, zero-padded to two digits, so an item's index equals its number
// (count 24 gives "00".."23"); the constructor and accept rely on this by treating currentIndex as
// the hour or minute itself.
QComboBox* NumberCombo(int count, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (int value = 0; value < count; ++value)
        combo->addItem(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
    return combo;
}

} // namespace

CScheduleDialog::CScheduleDialog(monitor::CReceivingSchedule& schedule, CMessageService& messages,
                                 QWidget* parent)
    : QDialog(parent), m_schedule(schedule), m_messages(messages) {
    setWindowTitle(QString::fromLatin1(CAPTION));
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("control%1").arg(IDC_CALENDAR));
    // Day and month names in one language whatever the desktop's.
    m_calendar->setLocale(QLocale::c());
    // Days outside the schedule's first to last day cannot be picked.
    m_calendar->setDateRange(ToQDate(schedule.FirstDay()), ToQDate(schedule.LastDay()));
    m_hour = NumberCombo(24, this);
    m_hour->setObjectName(QStringLiteral("control%1").arg(IDC_HOUR));
    m_minute = NumberCombo(60, this);
    m_minute->setObjectName(QStringLiteral("control%1").arg(IDC_MINUTE));
    m_enable = new QPushButton(QStringLiteral("ENABLE TIMER"), this);
    // Default button, so Enter in the dialog presses it.
    m_enable->setDefault(true);
    // Goes to the overridden accept, so a click runs the schedule check instead of closing at
    // once.
    connect(m_enable, &QPushButton::clicked, this, &CScheduleDialog::accept);

    auto* times = new QFormLayout;
    times->addRow(QStringLiteral("Hour:"), m_hour);
    times->addRow(QStringLiteral("Minute:"), m_minute);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Max. timing 1 month from the current day"), this));
    layout->addWidget(m_calendar);
    layout->addLayout(times);
    layout->addWidget(m_enable);

    const SYSTEMTIME start = schedule.DialogStart();
    m_calendar->setSelectedDate(QDate(start.wYear, start.wMonth, start.wDay));
    // Valid only because of NumberCombo: index 7 is the item "07".
    m_hour->setCurrentIndex(start.wHour);
    m_minute->setCurrentIndex(start.wMinute);
}

void CScheduleDialog::accept() {
    const QDate day = m_calendar->selectedDate();
    const monitor::CReceivingSchedule::SVerdict verdict = m_schedule.Check(
        {{day.year(), day.month(), day.day()}, m_hour->currentIndex(), m_minute->currentIndex()});
    // Returning before QDialog::accept keeps the dialog open, so the user can pick another moment.
    if (!verdict.accepted) {
        m_messages.ShowBox(monitor::CReceivingSchedule::CAPTION, verdict.refusal,
                           EMessageIcon::Warning);
        return;
    }
    // Stored before closing so the owner can read it through Verdict after exec returns.
    m_verdict = verdict;
    QDialog::accept();
}
