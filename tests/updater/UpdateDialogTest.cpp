/*
 * Qt tests for CUpdateDialog and CQtUpdateUi, run under QTEST_MAIN, which creates the application
 * before any slot runs. The dialog slots build a dialog from a CUpdateRecord of name, version,
 * date, address and news, plus an optional callback that receives the address to open. They then
 * read its widgets back through the TextField, UrlField, VisitButton and CancelButton accessors.
 * The CQtUpdateUi slots check three things: message boxes go through a replaceable message
 * service, an environment variable makes boxes close themselves, and a failing desktop open
 * command is reported as a warning.
 */
#include "updater/ui/UpdateDialog.h"
#include "updater/ui/QtUpdateUi.h"

#include "messagebox/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using updater::CQtUpdateUi;
using updater::CUpdateDialog;
using updater::CUpdateRecord;

class UpdateDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheNewsAndTheAddress() {
        const CUpdateRecord record{"Corvane", "4.1.0.10", "13.01.2010",
                                   "https://example.invalid/corvane", "Faster log.\r\nFixes."};
        CUpdateDialog dialog(record, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Renewer Tool"));
        // The title line is 16 characters, so the star line has 16 stars; the news field reads
        // back with \n where the record's news used \r\n.
        QCOMPARE(dialog.TextField()->toPlainText(),
                 QStringLiteral("Corvane 4.1.0.10\n****************\nDate: 13.01.2010\n\n"
                                "What's new:\n\nFaster log.\nFixes."));
        QVERIFY(dialog.TextField()->isReadOnly());
        // The '*' line must stand under the title: every character as wide as any other.
        // Asked of the glyphs, not of the face's fixed-pitch flag, which fontconfig leaves
        // unset for some monospaced faces.
        const QFontMetrics metrics = dialog.TextField()->fontMetrics();
        // Equal advances of a narrow and a wide letter show that the chosen face is monospaced.
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')),
                 metrics.horizontalAdvance(QLatin1Char('W')));
        QCOMPARE(dialog.TextField()->font().pointSize(), 10);
        QCOMPARE(dialog.UrlField()->text(), QStringLiteral("https://example.invalid/corvane"));
        QVERIFY(dialog.UrlField()->isReadOnly());
        QCOMPARE(dialog.VisitButton()->text(), QStringLiteral("Visit update site"));
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
    }

    // A machine where the usual typewriter face name leads to a proportional face: the news
    // field must stay fixed-pitch all the same.
    void newsFieldIsFixedPitchWhereNamedFacesAreProportional() {
        const QString named = QStringLiteral("Courier New");
        // Maps the typewriter face name to proportional faces only, so a dialog that picks its
        // font by that name alone ends up proportional and fails.
        QFont::insertSubstitutions(named,
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans"),
                                    QStringLiteral("Noto Sans")});
        const CUpdateDialog dialog({"Corvane", "4.1.0.10", "", "", "news"}, nullptr);
        const QFontMetrics metrics = dialog.TextField()->fontMetrics();
        const int narrow = metrics.horizontalAdvance(QLatin1Char('i'));
        const int wide = metrics.horizontalAdvance(QLatin1Char('W'));
        // Removed before the comparison, because a failing QCOMPARE returns from the slot and
        // would leave the substitution in place for the later slots.
        QFont::removeSubstitutions(named);
        QCOMPARE(narrow, wide);
    }

    void visitOpensTheSiteAndStaysOpen() {
        QStringList opened;
        // The callback collects each address the dialog asks to open; the earlier slots pass
        // nullptr instead.
        CUpdateDialog dialog({"Corvane", "4.1.0.10", "", "https://example.invalid/c", ""},
                             [&opened](const QString& url) { opened << url; });
        dialog.show();
        QVERIFY(dialog.VisitButton()->isEnabled());
        QTest::mouseClick(dialog.VisitButton(), Qt::LeftButton);
        QCOMPARE(opened, QStringList{QStringLiteral("https://example.invalid/c")});
        // Visiting does not close the dialog; only Cancel rejects and hides it.
        QVERIFY(dialog.isVisible());

        QSignalSpy rejected(&dialog, &QDialog::rejected);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!dialog.isVisible());
    }

    // Rows that are not http or https addresses: a file URL, a bare program path, a script scheme
    // and an empty string.
    void otherAddressesAreNeverOpened_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("program") << QStringLiteral("/usr/bin/xterm");
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)");
        QTest::newRow("empty") << QString();
    }
    void otherAddressesAreNeverOpened() {
        QFETCH(QString, url);
        int opened = 0;
        CUpdateDialog dialog({"Corvane", "4.1.0.10", "", url.toStdString(), ""},
                             [&opened](const QString&) { ++opened; });
        dialog.show();
        QVERIFY(!dialog.VisitButton()->isEnabled());
        // Even a forced click (the button's signal) opens nothing.
        emit dialog.VisitButton()->clicked();
        QCOMPARE(opened, 0);
        // The address is still shown as given, even when it may not be visited.
        QCOMPARE(dialog.UrlField()->text(), url);
    }

    // The error box of a failed "-gui" check, shown by the program's message service; for
    // automated runs it closes itself like the other windows.
    void errorBoxShowsTheFailureAndClosesForAutomatedRuns() {
        // With 300 ms set, the box closes itself so that Show returns; the timer at 50 ms reads
        // the box while it is still the active modal widget.
        qputenv("RENEWER_AUTOCLOSE_MS", "300");
        int argc = 1;
        char name[] = "renewer";
        char* argv[] = {name, nullptr};
        CQtUpdateUi ui(argc, argv);
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(50, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
            }
        });
        // The message carries caption, text, icon and buttons; the Error icon is expected to
        // appear as Qt's Critical icon.
        const EMessageAnswer answer =
            ui.Show({"Renewer", "ERROR: Checking for update http://x.invalid/Corvane.xml\n\nwhy",
                     EMessageIcon::Error, EMessageButtons::Ok, std::nullopt});
        // Cleared before the checks, so that a failing check cannot leave self-closing boxes on
        // for later slots.
        qunsetenv("RENEWER_AUTOCLOSE_MS");
        // A box that closed itself still answers Ok.
        QCOMPARE(answer, EMessageAnswer::Ok);
        QCOMPARE(title, QStringLiteral("Renewer"));
        QCOMPARE(text,
                 QStringLiteral("ERROR: Checking for update http://x.invalid/Corvane.xml\n\nwhy"));
        QCOMPARE(icon, QMessageBox::Critical);
    }

    // The "latest version" box is one of the program's message boxes like the others: it
    // goes through the message service (which tests answer), never straight to Qt.
    void latestVersionBoxGoesThroughTheMessageService() {
        int argc = 1;
        char name[] = "renewer";
        char* argv[] = {name, nullptr};
        CQtUpdateUi ui(argc, argv);
        // The scripted service records each message instead of showing it.
        CScriptedMessageService messages;
        ui.SetMessageService(messages);
        bool qtBox = false;
        // Polls every 20 ms and closes any modal widget, so a box shown straight through Qt cannot
        // hang the run and is caught through qtBox.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&qtBox] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                qtBox = true;
                modal->close();
            }
        });
        closer.start(20);
        ui.ShowLatest({"Corvane Suite", "4.1.0.2", "", "", ""});
        QVERIFY(!qtBox);
        QCOMPARE(messages.Messages().size(), std::size_t{1});
        const SMessage& box = messages.Messages()[0].message;
        QCOMPARE(box.caption, std::string("Renewer"));
        // The product name in the text comes from the record's name field.
        QCOMPARE(box.text, std::string("You are using the latest version of Corvane Suite"));
        QCOMPARE(box.icon, EMessageIcon::Information);
        QCOMPARE(box.buttons, EMessageButtons::Ok);
    }

    // "Visit update site" on a desktop without a browser: xdg-open (a stand-in on PATH that
    // answers as the test chose) says nothing was opened, and the user is told so.
    void aSiteTheDesktopCannotOpenIsReported_data() {
        // status is the exit status the script returns; messages is how many boxes the user should
        // see: none after a zero status, one after a nonzero status.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("messages");
        QTest::newRow("a browser took it") << 0 << 0;
        QTest::newRow("no browser") << 3 << 1;
    }
    void aSiteTheDesktopCannotOpenIsReported() {
        QFETCH(int, status);
        QFETCH(int, messages);
        QTemporaryDir bin;
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line to a file named after itself plus .args,
        // then exits with the row's status.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit " +
                     QByteArray::number(status) + "\n");
        script.close();
        // Owner execute permission is needed for the script to be found and run through PATH.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // Prepending puts the script ahead of any other open command on PATH.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);

        int argc = 1;
        char name[] = "renewer";
        char* argv[] = {name, nullptr};
        CQtUpdateUi ui(argc, argv);
        CScriptedMessageService boxes;
        ui.SetMessageService(boxes);
        ui.OpenWebAddress(QStringLiteral("https://example.invalid/corvane"));
        // Waits, processing events, until the script has written its arguments, since the slot
        // does not rely on OpenWebAddress having run it before returning.
        QTRY_VERIFY(QFile::exists(script.fileName() + QStringLiteral(".args")));
        qputenv("PATH", path);

        QFile args(script.fileName() + QStringLiteral(".args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // Exactly one argument, the address, reaches the open command.
        QCOMPARE(args.readAll(), QByteArray("https://example.invalid/corvane\n"));
        QCOMPARE(boxes.Messages().size(), std::size_t(messages));
        // A zero status ends the row here, because nothing is reported.
        if (messages == 0)
            return;
        const SMessage& box = boxes.Messages()[0].message;
        QCOMPARE(box.caption, std::string("Renewer"));
        QCOMPARE(box.icon, EMessageIcon::Warning);
        QCOMPARE(box.text, std::string("The update site could not be opened: the desktop has no "
                                       "program to open it.\n\n"
                                       "Address: https://example.invalid/corvane\n\n"
                                       "Open the address by hand in a web browser. To have Corvane "
                                       "open it, the desktop's \"open\" action must work: it "
                                       "needs xdg-open (Debian package xdg-utils) and a web "
                                       "browser chosen for web addresses."));
    }
};

QTEST_MAIN(UpdateDialogTest)
#include "UpdateDialogTest.moc"
