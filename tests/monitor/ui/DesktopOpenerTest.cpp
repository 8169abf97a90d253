// The desktop's "open" action as the window uses it, against a stand-in xdg-open on PATH
// that records its arguments and answers with the status the test chose: whatever desktop
// the machine has, the test sees the same.
#include "monitor/ui/DesktopOpener.h"
#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/ui/CorvaneView.h"

#include "FakeDevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class DesktopOpenerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_bin;
    QByteArray m_path;

    QString RecordFile() const { return m_bin.filePath(QStringLiteral("arguments")); }

    // Each argument xdg-open was started with, one a line.
    QStringList RecordedArguments() const {
        QFile file(RecordFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }

    void SetStatus(int status) { qputenv("FAKE_XDG_OPEN_STATUS", QByteArray::number(status)); }

private slots:
    void initTestCase() {
        QVERIFY(m_bin.isValid());
        QFile script(m_bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$FAKE_XDG_OPEN_RECORD\"\n"
                     "exit \"$FAKE_XDG_OPEN_STATUS\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":" + m_path);
        qputenv("FAKE_XDG_OPEN_RECORD", QFile::encodeName(RecordFile()));
    }
    void cleanupTestCase() {
        qputenv("PATH", m_path);
        qunsetenv("FAKE_XDG_OPEN_RECORD");
        qunsetenv("FAKE_XDG_OPEN_STATUS");
    }
    void init() { QFile::remove(RecordFile()); }

    // xdg-open ends with 0 when a program took the file, 3 when the desktop has none, 4
    // when the one chosen failed: only 0 is an open file.
    void theExitStatusDecides_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("opened");
        QTest::newRow("a program took it") << 0 << true;
        QTest::newRow("no program for it") << 3 << false;
        QTest::newRow("the program failed") << 4 << false;
    }
    void theExitStatusDecides() {
        QFETCH(int, status);
        QFETCH(bool, opened);
        SetStatus(status);
        // Blanks and shell characters stay part of the one argument.
        const QString file = m_bin.filePath(QStringLiteral("Log $(touch hit); x.txt"));
        QCOMPARE(CDesktopOpener().Open(file), opened);
        QCOMPARE(RecordedArguments(), QStringList{file});
        QVERIFY(!QFile::exists(m_bin.filePath(QStringLiteral("hit"))));
    }

    void withoutXdgOpenNothingOpens() {
        const QTemporaryDir empty;
        qputenv("PATH", QFile::encodeName(empty.path()));
        const bool opened = CDesktopOpener().Open(m_bin.path());
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":" + m_path);
        QVERIFY(!opened);
    }

    // The window's "Open Logfile path": a desktop without a file manager is said as a missing
    // xdg-open is, instead of nothing happening.
    void theWindowSaysWhatFailedWhenTheDesktopHasNoProgram() {
        const QTemporaryDir logs;
        CSettingsStore settings("/nonexistent/Corvane.ini", logs.path().toStdString());
        settings.m_sLogFilePath = logs.path().toStdString() + "/";
        CLinkwell link;
        link.AttachDevice(std::make_unique<CFakeDevice>());
        CScriptedMessageService messages;
        CCorvaneView view(link, settings, messages);

        SetStatus(0);
        view.OpenLogFolder();
        QVERIFY(messages.Messages().empty());
        QCOMPARE(RecordedArguments(), QStringList{logs.path() + QLatin1Char('/')});

        SetStatus(3);
        view.OpenLogFolder();
        QCOMPARE(messages.Messages().size(), std::size_t{1});
        const std::string& text = messages.Messages()[0].message.text;
        QVERIFY2(text.rfind("The log folder could not be opened: the desktop has no program to "
                            "open it.",
                            0) == 0,
                 text.c_str());
        QVERIFY2(text.find("xdg-open (Debian package xdg-utils)") != std::string::npos,
                 text.c_str());
    }
};

QTEST_MAIN(DesktopOpenerTest)
#include "DesktopOpenerTest.moc"
