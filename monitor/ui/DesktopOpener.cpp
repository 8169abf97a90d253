#include "monitor/ui/DesktopOpener.h"

#include <QProcess>
#include <QStandardPaths>

#include <vector>

namespace {

// xdg-open still running the chosen program: kept until it ends, when it is reaped and
// freed. The list itself is never freed, so that a process still running at the program's
// end is neither killed nor reported as lost memory.
void KeepUntilFinished(QProcess* process) {
    static auto* running = new std::vector<QProcess*>;
    running->push_back(process);
    QObject::connect(process, &QProcess::finished, process, [process] {
        std::erase(*running, process);
        process->deleteLater();
    });
}

} // namespace

bool CDesktopOpener::Open(const QString& target) const {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return false;
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    // What xdg-open and the program it starts say goes where the window's own output goes.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(m_answerTimeMs) && process->state() != QProcess::NotRunning) {
        KeepUntilFinished(process);
        return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
}
