/*
 * Drives the script editor dialog through its public methods, using a temporary folder, a settings
 * store and a scripted message service. It checks opening, editing, saving, reopening the last
 * script, and the questions asked before unsaved changes are lost. Each test slot gets fresh
 * objects from init. MakeDialog replaces the file chooser with a lambda that records where it
 * started and answers from a queue. Type always appends at the document end, so edits follow
 * whatever the dialog loaded. Files are compared byte for byte through Read.
 */
#include "shell/scripteditor/ScriptDialog.h"

#include "messagebox/testing/ScriptedMessageService.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

class ScriptEditorTest : public QObject {
    Q_OBJECT

private:
    // Recreated in init, so every slot starts in an empty folder that is removed when the next one
    // replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Both its file and its folder live in m_dir; the dialog reads and writes m_sLastCSLScript
    // here.
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CScriptedMessageService> m_messages;
    // Answers of the file chooser, in order; none left means Cancel.
    std::deque<QString> m_chosen;
    // Start path of each chooser call in call order, so a test can check where the chooser opened.
    QStringList m_chooserStarts;

    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // QVERIFY and QCOMPARE return only from this helper on failure; the failure is still recorded,
    // but the calling test goes on.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        // The marker makes a comparison fail visibly when the file is absent, instead of matching
        // an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    std::unique_ptr<CScriptDialog> MakeDialog() {
        auto dialog = std::make_unique<CScriptDialog>(*m_settings, *m_messages);
        // The chooser kind is ignored, so one queue serves open and save. The lambda captures
        // this, so each dialog must end before the test object does.
        dialog->SetFileChooser([this](CScriptDialog::EChooser, const QString& start) {
            m_chooserStarts << start;
            if (m_chosen.empty())
                return std::optional<QString>();
            std::optional<QString> path = m_chosen.front();
            m_chosen.pop_front();
            return path;
        });
        return dialog;
    }
    static void Type(CScriptDialog& dialog, const QString& text) {
        // Moving the caret to the end first makes insert append; for example "one();" plus
        // "more();" gives "one();more();".
        dialog.Editor().SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        dialog.Editor().insert(text);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<CSettingsStore>(Path("Corvane.ini").toStdString(),
                                                      m_dir->path().toStdString());
        // With a folder rather than a file here, a new dialog has nothing to reopen, and the
        // chooser starts in that folder.
        m_settings->m_sLastCSLScript = m_dir->path().toStdString(); // the default: a folder
        m_messages = std::make_unique<CScriptedMessageService>();
        // The test object lives across all slots, so the queues would otherwise carry answers and
        // starts over from the last slot.
        m_chosen.clear();
        m_chooserStarts.clear();
    }

    void openEditSaveRoundTrip() {
        // CRLF endings are written so the round trip shows they are kept unchanged.
        Write(Path("blink.csl"), "int i = 0;\r\nsend(0x55); // on\r\n");
        auto dialog = MakeDialog();
        QVERIFY(dialog->Editor().text().isEmpty());
        m_chosen.push_back(Path("blink.csl"));
        QVERIFY(dialog->OpenWithChooser());
        QCOMPARE(m_chooserStarts.value(0), m_dir->path()); // from the setting's folder
        QCOMPARE(dialog->Editor().text(), QStringLiteral("int i = 0;\r\nsend(0x55); // on\r\n"));
        QVERIFY(!dialog->IsModified());
        QVERIFY(dialog->windowTitle().contains(QStringLiteral("blink.csl")));

        Type(*dialog, QStringLiteral("wait(100);"));
        QVERIFY(dialog->IsModified());
        // No path is queued, so Save must write to the opened file without calling the chooser.
        QVERIFY(dialog->Save());
        QVERIFY(!dialog->IsModified());
        QCOMPARE(Read(Path("blink.csl")),
                 QByteArray("int i = 0;\r\nsend(0x55); // on\r\nwait(100);"));
        // A successful open and save leave the file path, not the folder, in the setting.
        QCOMPARE(m_settings->m_sLastCSLScript, Path("blink.csl").toStdString());
        QVERIFY(m_messages->Messages().empty());
    }

    // Bytes that are no UTF-8 come back as they were, and stay single bytes when edited.
    void singleByteTextKeepsItsBytes() {
        const QByteArray bytes("// Z\xE4hler \xB5s\nx = 1;\n");
        Write(Path("old.csl"), bytes);
        auto dialog = MakeDialog();
        QVERIFY(dialog->OpenFile(Path("old.csl")));
        // Each byte is expected as one character, the same as reading the bytes as Latin-1.
        QCOMPARE(dialog->Editor().text(), QString::fromLatin1(bytes));
        Type(*dialog, QStringLiteral("// \u00FC"));
        QVERIFY(dialog->Save());
        // The typed U+00FC must be written back as the single byte 0xFC.
        QCOMPARE(Read(Path("old.csl")), bytes + QByteArray("// \xFC"));
    }

    void theLastFileOpensAgain() {
        Write(Path("last.csl"), "first();\n");
        {
            auto dialog = MakeDialog();
            QVERIFY(dialog->OpenFile(Path("last.csl")));
        }
        QCOMPARE(m_settings->m_sLastCSLScript, Path("last.csl").toStdString());
        auto again = MakeDialog();
        // The reopened file comes from construction with no queued chooser answer, unmodified and
        // with an empty output list.
        QCOMPARE(again->Document().Path(), Path("last.csl"));
        QCOMPARE(again->Editor().text(), QStringLiteral("first();\n"));
        QVERIFY(!again->IsModified());
        QCOMPARE(again->Output().count(), 0);
    }

    void aLastFileThatIsGoneIsReportedInTheOutput() {
        // A missing file is reported as a line in the output list, not as a message box. The
        // setting keeps the gone path.
        m_settings->m_sLastCSLScript = Path("gone.csl").toStdString();
        auto dialog = MakeDialog();
        QVERIFY(dialog->Editor().text().isEmpty());
        QVERIFY(!dialog->Document().HasPath());
        QCOMPARE(dialog->Output().count(), 1);
        QVERIFY(dialog->Output().item(0)->text().contains(Path("gone.csl")));
        QVERIFY(m_messages->Messages().empty());
        QCOMPARE(m_settings->m_sLastCSLScript, Path("gone.csl").toStdString());
    }

    void runClearsTheOutputList() {
        auto dialog = MakeDialog();
        dialog->Output().addItem(QStringLiteral("line 1"));
        dialog->Output().addItem(QStringLiteral("line 2"));
        Type(*dialog, QStringLiteral("x = 1;"));
        // A real mouse click on the button checks the button's wiring, not just a method. The
        // output is emptied and the script text is left as typed.
        QTest::mouseClick(&dialog->RunButton(), Qt::LeftButton);
        QCOMPARE(dialog->Output().count(), 0);
        QCOMPARE(dialog->Editor().text(), QStringLiteral("x = 1;"));
    }

    void aNewScriptIsSavedUnderAChosenName() {
        auto dialog = MakeDialog();
        Type(*dialog, QStringLiteral("new();"));
        // With nothing queued, Save has no path to use; the text stays modified.
        QVERIFY(!dialog->Save()); // chooser cancelled
        QVERIFY(dialog->IsModified());
        m_chosen.push_back(Path("new.csl"));
        QVERIFY(dialog->Save());
        QCOMPARE(Read(Path("new.csl")), QByteArray("new();"));
        QCOMPARE(dialog->Document().Path(), Path("new.csl"));
    }

    void unsavedChangesAreAskedAboutOnClose() {
        Write(Path("edit.csl"), "a();\n");
        struct Case {
            EMessageAnswer answer;
            bool closes;
            QByteArray file;
        };
        // Cancel keeps the dialog and the file. No closes without writing. Yes writes the typed
        // text, then closes.
        const Case cases[] = {
            {EMessageAnswer::Cancel, false, "a();\n"},
            {EMessageAnswer::No, true, "a();\n"},
            {EMessageAnswer::Yes, true, "a();\nb();"},
        };
        for (const Case& c : cases) {
            // The file is rewritten each round, because the Yes case changes it.
            Write(Path("edit.csl"), "a();\n");
            m_messages->Reset();
            auto dialog = MakeDialog();
            QVERIFY(dialog->OpenFile(Path("edit.csl")));
            // Shown first, because isVisible is what tells whether reject closed the dialog.
            dialog->show();
            Type(*dialog, QStringLiteral("b();"));
            m_messages->QueueAnswer(c.answer);
            dialog->reject();
            // Reset above clears earlier rounds, so exactly one question is counted per close.
            QCOMPARE(m_messages->Messages().size(), std::size_t{1});
            const SMessage& asked = m_messages->Messages()[0].message;
            QCOMPARE(asked.caption, std::string("CORVANE QUESTION"));
            QCOMPARE(asked.buttons, EMessageButtons::YesNoCancel);
            QVERIFY(QString::fromStdString(asked.text).contains(Path("edit.csl")));
            QCOMPARE(dialog->isVisible(), !c.closes);
            QCOMPARE(Read(Path("edit.csl")), c.file);
        }
        // Nothing changed: no question.
        m_messages->Reset();
        auto dialog = MakeDialog();
        dialog->show();
        dialog->reject();
        QVERIFY(!dialog->isVisible());
        QVERIFY(m_messages->Messages().empty());
    }

    void openingAnotherFileAsksFirst() {
        Write(Path("one.csl"), "one();");
        Write(Path("two.csl"), "two();");
        auto dialog = MakeDialog();
        QVERIFY(dialog->OpenFile(Path("one.csl")));
        Type(*dialog, QStringLiteral("more();"));
        m_messages->QueueAnswer(EMessageAnswer::Cancel);
        // Cancel on the unsaved question stops the open and keeps the edited text. No discards the
        // edits without writing one.csl.
        QVERIFY(!dialog->OpenFile(Path("two.csl")));
        QCOMPARE(dialog->Editor().text(), QStringLiteral("one();more();"));
        m_messages->QueueAnswer(EMessageAnswer::No);
        QVERIFY(dialog->OpenFile(Path("two.csl")));
        QCOMPARE(dialog->Editor().text(), QStringLiteral("two();"));
        QCOMPARE(Read(Path("one.csl")), QByteArray("one();"));
    }

    void failuresAreShownAndLoseNothing() {
        Write(Path("keep.csl"), "keep();");
        auto dialog = MakeDialog();
        QVERIFY(dialog->OpenFile(Path("keep.csl")));
        Type(*dialog, QStringLiteral("x();"));
        // A folder that does not exist.
        m_chosen.push_back(Path("no/such/folder/x.csl"));
        // The failed save reports one message, keeps the old path and stays modified.
        QVERIFY(!dialog->SaveAs());
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QVERIFY(QString::fromStdString(m_messages->Messages()[0].message.text)
                    .startsWith(QStringLiteral("Script file '%1' can't be saved")
                                    .arg(Path("no/such/folder/x.csl"))));
        QVERIFY(dialog->IsModified());
        QCOMPARE(dialog->Document().Path(), Path("keep.csl"));

        m_messages->QueueAnswer(EMessageAnswer::No);
        // Two more messages follow: the unsaved-changes question, answered No, and then the open
        // failure, which is the third in all. The path and setting stay on keep.csl.
        QVERIFY(!dialog->OpenFile(Path("missing.csl")));
        QCOMPARE(m_messages->Messages().size(), std::size_t{3});
        QVERIFY(QString::fromStdString(m_messages->Messages()[2].message.text)
                    .contains(Path("missing.csl")));
        QCOMPARE(dialog->Document().Path(), Path("keep.csl"));
        QCOMPARE(m_settings->m_sLastCSLScript, Path("keep.csl").toStdString());
    }
};

QTEST_MAIN(ScriptEditorTest)
#include "ScriptEditorTest.moc"
