/*
 * Keeps one QTimer per timer id, created on the first start and reused afterwards; each timeout
 * calls Fire with that id.
 */
#include "sending/ui/QtDialogTimers.h"

#include <QTimer>

#include <algorithm>
#include <limits>

CQtDialogTimers::CQtDialogTimers() = default;

CQtDialogTimers::~CQtDialogTimers() = default;

void CQtDialogTimers::StartTimer(UINT id, std::uint32_t intervalMs) {
    std::unique_ptr<QTimer>& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { Fire(id); });
    }
    // QTimer takes an int interval, so a value such as 4000000000 ms is clamped to 2147483647
    // before the cast, which keeps the cast from going negative.
    const auto limit = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    timer->start(static_cast<int>(std::min(intervalMs, limit)));
}

void CQtDialogTimers::Stop(UINT id) {
    if (const auto it = m_timers.find(id); it != m_timers.end())
        it->second->stop();
}

bool CQtDialogTimers::IsRunning(UINT id) const {
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}
