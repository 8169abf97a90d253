#pragma once

#include "messagebox/MessageService.h"
#include "monitor/ReceivingSchedule.h"

#include <QDialog>

class QCalendarWidget;
class QComboBox;
class QPushButton;

// "Start/Stop receiving timer setup": a day of the calendar (today to the same day of the
// next month), an hour and a minute. "ENABLE TIMER" asks the schedule: a refused moment is
// shown (the dialog stays open), an accepted one closes the dialog as accepted and is
// available from Verdict(); the owner arms it. The dialog starts on the schedule's last
// moment (now the first time).
//
// The schedule and the message service must outlive the dialog. Threads: the
// user-interface thread.
class CScheduleDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int RESOURCE_ID = 40;
    static constexpr const char* CAPTION = "Start/Stop receiving timer setup";
    enum EControl : int {
        IDC_CALENDAR = 365,
        IDC_HOUR = 370,
        IDC_MINUTE = 481,
    };

    CScheduleDialog(monitor::CReceivingSchedule& schedule, CMessageService& messages,
                    QWidget* parent = nullptr);

    QCalendarWidget& Calendar() const { return *m_calendar; }
    QComboBox& Hour() const { return *m_hour; }
    QComboBox& Minute() const { return *m_minute; }
    QPushButton& EnableButton() const { return *m_enable; }
    // The moment and delay of the accepted choice.
    const monitor::CReceivingSchedule::SVerdict& Verdict() const { return m_verdict; }

    // "ENABLE TIMER".
    void accept() override;

private:
    monitor::CReceivingSchedule& m_schedule;
    CMessageService& m_messages;
    QCalendarWidget* m_calendar = nullptr;
    QComboBox* m_hour = nullptr;
    QComboBox* m_minute = nullptr;
    QPushButton* m_enable = nullptr;
    monitor::CReceivingSchedule::SVerdict m_verdict;
};
