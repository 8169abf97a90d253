#pragma once

#include <QString>

// The desktop's "open" action: xdg-open with the file, folder or web address as its only
// argument (started from an argument vector, never through a shell).
//
// Qt's own "open" reports success as soon as xdg-open has started, also when xdg-open then
// finds no program for the file and nothing opens. Here xdg-open's answer counts: it ends
// with status 0 when a program took the file, 3 when the desktop has none, 4 when the one
// chosen failed. On some desktops xdg-open runs the chosen program in the foreground and
// ends only with it: after `answerTimeMs` without an answer the file counts as opened, and
// xdg-open is left running (never killed, also not at the program's end).
//
// Threads: the user-interface thread. Open() blocks for at most the answer time.
class CDesktopOpener {
public:
    static constexpr int ANSWER_TIME_MS = 2000;

    explicit CDesktopOpener(int answerTimeMs = ANSWER_TIME_MS) : m_answerTimeMs(answerTimeMs) {}

    // True when a program of the desktop took `target` (a path or an address); false when
    // xdg-open is missing, cannot be started or said that nothing was opened.
    bool Open(const QString& target) const;

private:
    int m_answerTimeMs;
};
