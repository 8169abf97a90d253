#pragma once

#include "sending/ui/DialogTimers.h"

#include <QObject>

#include <map>
#include <memory>

class QTimer;

// Dialog timers on QTimer. Intervals above the largest QTimer interval (about 24.8 days)
// are cut to it.
class CQtDialogTimers : public CDialogTimers {
public:
    CQtDialogTimers();
    ~CQtDialogTimers() override;

    void Stop(UINT id) override;
    bool IsRunning(UINT id) const override;

protected:
    void StartTimer(UINT id, std::uint32_t intervalMs) override;

private:
    std::map<UINT, std::unique_ptr<QTimer>> m_timers;
};
