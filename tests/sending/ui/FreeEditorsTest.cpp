// The free telegram editors against the module simulator: saved entries, clipboard export
// and import, the live preview and the frames they send.

#include "DialogTestUtil.h"
#include "SimLink.h"

#include "sending/SendingTexts.h"
#include "sending/ui/DlgSend_TCTFree.h"
#include "sending/ui/DlgSend_TelTypes.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulcom/ModulCom.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace sendingtest;

namespace {

// A stored entry is a name, then '@', then the frame in hex. This one is a 14-byte command frame
// and seeds the saved list before each test.
constexpr const char* kDefaultEntry = "RD_SYS_SW_VERSION@A55AAB4B0000000000000000004B";

} // namespace

class FreeEditorsTest : public QObject {
    Q_OBJECT

private:
    // Recreated in each init, so every test starts with a fresh module object and simulator.
    std::unique_ptr<CSimLink> m_sim;
    CScriptedMessageService m_messages;
    // The dialog writes into this list on Save, New and Delete, and the tests compare it
    // afterwards.
    CStringArray m_saved;

    // The dialog opens on the current m_saved contents, so the first entry is loaded.
    std::unique_ptr<DlgSend_TCTFree> OpenTctFree() {
        auto dialog = std::make_unique<DlgSend_TCTFree>(m_sim->Link(), m_messages, m_saved);
        dialog->Open();
        return dialog;
    }

    // Stops at the first missing field, so the count follows the chosen frame length.
    static QStringList ByteTexts(DlgSend_TCTFree* dialog) {
        QStringList texts;
        for (int i = 0; dialog->ByteField(i); ++i)
            texts << dialog->ByteField(i)->text();
        return texts;
    }

private slots:
    void init() {
        m_messages.Reset();
        m_saved = {kDefaultEntry};
        // The simulator answers with this base ID, and trtFreeLoopAndIdRange expects it in the
        // base ID field.
        m_sim = std::make_unique<CSimLink>(0x12345678);
        std::string error;
        QVERIFY2(m_sim->Connect(error), error.c_str());
    }

    void cleanup() { m_sim.reset(); }

    void tctFreeOpensOnTheFirstSavedEntry() {
        auto dialog = OpenTctFree();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("TCT free"));
        auto* saved = Ctl<QListWidget>(dialog.get(), 514);
        QCOMPARE(saved->count(), 1);
        QCOMPARE(saved->currentItem()->text(), QStringLiteral("RD_SYS_SW_VERSION"));
        // The length combo follows the byte count of the loaded entry.
        QCOMPARE(Ctl<QComboBox>(dialog.get(), 511)->currentText(), QStringLiteral("14"));
        // The checksum field shows f6, not the stored 4b, because it is recomputed as AB+4B.
        // CommandFrame(0x4B, nine zeros) gives the same frame for the send check below.
        QCOMPARE(ByteTexts(dialog.get()), (QStringList{"a5", "5a", "ab", "4b", "0", "0", "0", "0",
                                                       "0", "0", "0", "0", "0", "f6"}));
        QVERIFY(!Ctl<QPushButton>(dialog.get(), 519)->isEnabled()); // one entry: no delete
        QVERIFY(Ctl<QPushButton>(dialog.get(), 518)->isEnabled());
        // Preamble, header and checksum fields are read-only, since the header follows the length
        // and the checksum follows the bytes.
        QVERIFY(dialog->ByteField(2)->isReadOnly());
        QVERIFY(dialog->ByteField(13)->isReadOnly());
        QVERIFY(!dialog->ByteField(3)->isReadOnly());
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("byteLabel4"))->text(),
                 QStringLiteral("Param 00:"));
        QCOMPARE(dialog->ByteField(11)->geometry().left(), 210);
        QCOMPARE(dialog->ByteField(11)->geometry().top(), 50);

        // Sending puts exactly one frame on the simulator and one sent-telegram notice in the log
        // window.
        Ctl<QPushButton>(dialog.get(), 523)->click();
        QCOMPARE(m_sim->Frames(1).at(0), CommandFrame(0x4B, std::vector<BYTE>(9, 0)));
        QCOMPARE(m_sim->LogWindow().LoggedKinds(), (std::vector<int>{5}));
    }

    void lengthFiveShowsTheFrameHeadOnly() {
        auto dialog = OpenTctFree();
        // Length 5 leaves no parameter bytes, so the header becomes A0 + 0 + 2 = a2, as in
        // CommandFrame.
        Choose(Ctl<QComboBox>(dialog.get(), 511), QStringLiteral("5"));
        QStringList labels;
        for (int i = 0; i < 5; ++i)
            labels << dialog->findChild<QLabel*>(QStringLiteral("byteLabel%1").arg(i))->text();
        QCOMPARE(labels,
                 (QStringList{"Preamble 1:", "Preamble 2:", "Header:", "Org:", "Checksum:"}));
        QVERIFY(!dialog->ByteField(5));
        QCOMPARE(dialog->ByteField(2)->text(), QStringLiteral("a2"));
    }

    void editingAByteRecomputesTheChecksumAndSaveStoresTheEntry() {
        auto dialog = OpenTctFree();
        Choose(Ctl<QComboBox>(dialog.get(), 511), QStringLiteral("6"));
        // With length 6 and org 58, the header is A3 and the checksum is A3+58+00 = fb.
        TypeInto(dialog->ByteField(3), QStringLiteral("58"));
        QVERIFY(dialog->Changed());
        QCOMPARE(dialog->ByteField(5)->text(), QStringLiteral("fb"));
        // Save replaces the current entry instead of adding one, and clears the changed flag.
        Ctl<QPushButton>(dialog.get(), 518)->click();
        QVERIFY(!dialog->Changed());
        QCOMPARE(m_saved, (CStringArray{"RD_SYS_SW_VERSION@A55AA35800FB"}));

        // An emptied field shows 0 again.
        TypeInto(dialog->ByteField(4), QString());
        QCOMPARE(dialog->ByteField(4)->text(), QStringLiteral("0"));

        // The emptied byte goes out as 00, and the header stays A3.
        Ctl<QPushButton>(dialog.get(), 523)->click();
        QCOMPARE(m_sim->Frames(1).at(0), (Frame{0xA5, 0x5A, 0xA3, 0x58, 0x00, 0xFB}));
    }

    void newAndDeleteKeepTheSettingsListInStep() {
        auto dialog = OpenTctFree();
        std::string prefilled;
        // The prompt is prefilled with the current entry's name, and its answer becomes the new
        // entry's name.
        dialog->SetNamePrompt([&](const std::string& prefill) -> std::optional<std::string> {
            prefilled = prefill;
            return std::string("RESET");
        });
        Choose(Ctl<QComboBox>(dialog.get(), 511), QStringLiteral("5"));
        TypeInto(dialog->ByteField(3), QStringLiteral("A"));
        // New appends RESET with header A2 and checksum A2+0A = AC, then selects it, which enables
        // Delete.
        Ctl<QPushButton>(dialog.get(), 517)->click();
        QCOMPARE(prefilled, std::string("RD_SYS_SW_VERSION"));
        QCOMPARE(m_saved, (CStringArray{kDefaultEntry, "RESET@A55AA20AAC"}));
        auto* saved = Ctl<QListWidget>(dialog.get(), 514);
        QCOMPARE(saved->currentRow(), 1);
        QVERIFY(Ctl<QPushButton>(dialog.get(), 519)->isEnabled());

        // Cancel adds nothing; a name with the separator is refused.
        dialog->SetNamePrompt([](const std::string&) { return std::optional<std::string>(); });
        Ctl<QPushButton>(dialog.get(), 517)->click();
        dialog->SetNamePrompt([](const std::string&) { return std::optional<std::string>("a@b"); });
        Ctl<QPushButton>(dialog.get(), 517)->click();
        // Neither refused attempt changed the list, and only the name with '@' raised a message.
        QCOMPARE(m_saved.size(), size_t{2});
        QCOMPARE(m_messages.Messages().size(), size_t{1});
        QCOMPARE(m_messages.Messages()[0].message.caption, std::string(sending::kCaptionTctFree));

        Ctl<QPushButton>(dialog.get(), 519)->click(); // deletes RESET, loads the first again
        QCOMPARE(m_saved, (CStringArray{kDefaultEntry}));
        QCOMPARE(saved->count(), 1);
        QCOMPARE(saved->currentRow(), 0);
        QCOMPARE(ByteTexts(dialog.get()).size(), 14);
        QVERIFY(!Ctl<QPushButton>(dialog.get(), 519)->isEnabled());
    }

    void clipboardExportAndImport() {
        auto dialog = OpenTctFree();
        Choose(Ctl<QComboBox>(dialog.get(), 511), QStringLiteral("5"));
        TypeInto(dialog->ByteField(3), QStringLiteral("4B"));
        // Export writes each byte as 0x plus two uppercase hex digits, one per line; ED is A2+4B.
        Ctl<QPushButton>(dialog.get(), 521)->click();
        QClipboard* clipboard = QGuiApplication::clipboard();
        QCOMPARE(clipboard->text(), QStringLiteral("0xA5\n0x5A\n0xA2\n0x4B\n0xED\n"));

        Ctl<QPushButton>(dialog.get(), 520)->click(); // clear bytes
        QCOMPARE(ByteTexts(dialog.get()), (QStringList{"a5", "5a", "a2", "0", "0"}));
        // Import reads the clipboard lines back into the fields.
        Ctl<QPushButton>(dialog.get(), 522)->click();
        QCOMPARE(ByteTexts(dialog.get()), (QStringList{"a5", "5a", "a2", "4b", "ed"}));

        // More lines than the frame has positions: the length stays, nothing spills over.
        clipboard->setText(
            QStringLiteral("0xA5\r\n0x5A\r\n0xA2\r\n0x11\r\n0x22\r\n0x33\r\n0x44\r\n"));
        // CRLF lines are read too, and lines past the last position are ignored. 0x11 lands on the
        // org, and the checksum is recomputed as A2+11 = b3 instead of being taken from the
        // clipboard.
        Ctl<QPushButton>(dialog.get(), 522)->click();
        QCOMPARE(ByteTexts(dialog.get()), (QStringList{"a5", "5a", "a2", "11", "b3"}));
        // The frame behind the fields holds zero past the chosen length.
        QCOMPARE(dialog->Frame().Byte(5), 0x00);
        Ctl<QPushButton>(dialog.get(), 523)->click();
        QCOMPARE(m_sim->Frames(1).at(0), (Frame{0xA5, 0x5A, 0xA2, 0x11, 0xB3}));
    }

    void closingWithUnsavedBytesAsks() {
        auto dialog = OpenTctFree();
        // An unsaved change makes closing ask first.
        TypeInto(dialog->ByteField(4), QStringLiteral("1"));
        // Answering No keeps the dialog open.
        m_messages.QueueAnswer(EMessageAnswer::No);
        Ctl<QPushButton>(dialog.get(), 2)->click();
        QVERIFY(dialog->IsOpen());
        QCOMPARE(m_messages.Messages().size(), size_t{1});
        const SMessage& question = m_messages.Messages()[0].message;
        QCOMPARE(question.text, std::string(sending::kUnsavedTctQuestion));
        QCOMPARE(question.caption, std::string("CORVANE QUESTION"));
        QVERIFY(question.defaultButton == EMessageAnswer::No);
        QVERIFY(question.icon == EMessageIcon::Question);

        // Yes closes without saving, so the link no longer reports an active receiving dialog and
        // m_saved keeps only its entry.
        m_messages.QueueAnswer(EMessageAnswer::Yes);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(!dialog->IsOpen());
        QVERIFY(!m_sim->Link().IsReceivingDlgActive());
        QCOMPARE(m_saved, (CStringArray{kDefaultEntry}));
    }

    void trtFreePreviewIsTheFrameSent() {
        // The base ID field starts at ffffffff until a read fills it.
        CDlgSend_TelTypes dialog(m_sim->Link(), m_messages);
        dialog.Open();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Send telegram"));
        QCOMPARE(Ctl<CHexEntryField>(&dialog, 455)->text(), QStringLiteral("ffffffff"));
        // 1BS disables field 409. Fields 408, 414 and 415 map to frame fields 0, 6 and 7, so the
        // preview matches the CTrtFreeFrame test.
        Choose(Ctl<QComboBox>(&dialog, 405), QStringLiteral("1BS"));
        QVERIFY(!Ctl<CHexEntryField>(&dialog, 409)->isEnabled());
        TypeInto(Ctl<CHexEntryField>(&dialog, 408), QStringLiteral("09"));
        TypeInto(Ctl<CHexEntryField>(&dialog, 414), QStringLiteral("12"));
        TypeInto(Ctl<CHexEntryField>(&dialog, 415), QStringLiteral("34"));
        QCOMPARE(dialog.PreviewText(),
                 QStringLiteral("A5 5A 6B 06 09 00 00 00 00 00 12 34 00 C0 "));
        Ctl<QPushButton>(&dialog, 447)->click();
        QCOMPARE(m_sim->Frames(1).at(0), (Frame{0xA5, 0x5A, 0x6B, 0x06, 0x09, 0x00, 0x00, 0x00,
                                                0x00, 0x00, 0x12, 0x34, 0x00, 0xC0}));
        QCOMPARE(m_sim->LogWindow().LoggedKinds(), (std::vector<int>{3}));
    }

    void trtFreeTypeChangeClearsDataBytesAndRelabels() {
        CDlgSend_TelTypes dialog(m_sim->Link(), m_messages);
        dialog.Open();
        auto* type = Ctl<QComboBox>(&dialog, 405);
        Choose(type, QStringLiteral("4BS"));
        for (int id = 408; id <= 411; ++id)
            TypeInto(Ctl<CHexEntryField>(&dialog, id), QStringLiteral("11"));
        // Switching down to RPS zeroes and disables 409 to 411 but keeps 408, as SetType does in
        // the frame.
        Choose(type, QStringLiteral("RPS"));
        for (int id = 409; id <= 411; ++id) {
            QCOMPARE(Ctl<CHexEntryField>(&dialog, id)->text(), QStringLiteral("0"));
            QVERIFY(!Ctl<CHexEntryField>(&dialog, id)->isEnabled());
        }
        QCOMPARE(Ctl<CHexEntryField>(&dialog, 408)->text(), QStringLiteral("11"));
        // 6DT enables those fields again and relabels them.
        Choose(type, QStringLiteral("6DT"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("label408"))->text(),
                 QStringLiteral("Data Byte 5:"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("label415"))->text(),
                 QStringLiteral("ID Byte 0:"));
        QVERIFY(Ctl<CHexEntryField>(&dialog, 411)->isEnabled());
    }

    void trtFreeLoopAndIdRange() {
        CDlgSend_TelTypes dialog(m_sim->Link(), m_messages);
        CManualDialogTimers* timers = ManualTimers(&dialog);
        dialog.Open();
        // A period of 99 is refused: clicking loop leaves the box unchecked, resets the period to
        // 1000 and shows one refusal message.
        TypeInto(Ctl<CHexEntryField>(&dialog, 434), QStringLiteral("99"));
        auto* loop = Ctl<QCheckBox>(&dialog, 436);
        loop->click();
        QVERIFY(!loop->isChecked());
        QCOMPARE(Ctl<CHexEntryField>(&dialog, 434)->text(), QStringLiteral("1000"));
        QCOMPARE(m_messages.Messages().size(), size_t{1});
        QCOMPARE(m_messages.Messages()[0].message.text, std::string(sending::kLoopPeriodRefused));

        // With a count of 2, the send button is disabled while looping. Three timer ticks send
        // exactly two frames and end the loop.
        TypeInto(Ctl<CHexEntryField>(&dialog, 435), QStringLiteral("2"));
        loop->click();
        QVERIFY(!Ctl<QPushButton>(&dialog, 447)->isEnabled());
        for (int tick = 0; tick < 3; ++tick)
            QVERIFY(timers->Tick(CDlgSend_TelTypes::kLoopTimer));
        QVERIFY(!loop->isChecked());
        QCOMPARE(m_sim->Frames(2).size(), size_t{2});

        // Reading the base ID sends a command frame, and PumpUntil hands the answer to the dialog
        // until the field shows the simulator's 12345678.
        Ctl<QPushButton>(&dialog, 456)->click();
        QVERIFY(m_sim->PumpUntil([&] {
            return Ctl<CHexEntryField>(&dialog, 455)->text() == QStringLiteral("12345678");
        }));
        // Frame 0 is the first loop send, an empty RPS with ID 0, and frame 2 is the base ID
        // request.
        const auto frames = m_sim->Frames(3);
        QCOMPARE(frames.at(0), RadioFrame(0x05, {}, 0, 0x00));
        QCOMPARE(frames.at(2), CommandFrame(0x58, std::vector<BYTE>(9, 0)));
    }
};

// qExec runs each private slot in turn, with init before and cleanup after each one.
int RunFreeEditorsTest(int argc, char** argv) {
    FreeEditorsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FreeEditorsTest.moc"
